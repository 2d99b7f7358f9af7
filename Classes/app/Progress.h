// Stored progress: the first-run values, the career position loaded at launch, a date's
// target, and the per-day record (eleven keys per date, StoredKeys.h). The game works on the
// globals (Globals.h) while a scene runs; these helpers copy them to and from the store at the
// moments the scenes name.
#pragma once

#include "app/CalendarRules.h"

// Launch, first run: "IasAppLoadeFirstTime" true; "WhichMonth" 1, "WhichDate" 1, "WhichDay" 1;
// "TimerModeCount" 0; then the record of month 1, date 1 (reached, tap fallback on, eight zero
// tallies, target 100). All sixteen values are one commit (one flush after the last).
void WriteFirstRunValues();

// Launch, every time: "TimerModeCount", "WhichMonth", "WhichDate" and "WhichDay" into the
// globals of the same names (missing keys read 0), each logged. A store that does not hold one
// real career is mended first, in one commit, before anything is loaded:
//   - a first run that stopped after its marker (stores written before the first run was one
//     commit) gets the first-run values it is missing, none it has;
//   - a stored position that is none (RepairedCareerPosition) is replaced by the one it stands
//     for, and the position is marked reached.
// No reached date is taken away. A store that holds a real career is not written.
void LoadCareerPosition();

// The stored career position, as a launch leaves it (RepairedCareerPosition of the three keys).
CareerPosition StoredCareerPosition();

// Calendar entry and career kitchen start: when TargetForDate(date) gives a target, sets
// TotalTaskMoney to it and writes "TotalTaskMoney_%d_%d" (month, date); otherwise changes
// nothing. Does not flush. Returns whether a target was set.
bool SetTargetForDate(int month, int date);

// A date's record as the calendar's day panel shows it.
struct DayRecord {
    int taskMoney = 0;       // "TotalTaskMoney_%d_%d"
    int mixburgerDrink = 0;  // "TotalMixburgerDrink_%d_%d"
    int money = 0;           // "TotalMoney_%d_%d"
    int burger = 0;          // "TotalBurger_%d_%d"
    int popkon = 0;          // "TotalPopkon_%d_%d"
    int drink = 0;           // "TotalDrink_%d_%d"
    int iceCream = 0;        // "TotalIceCream_%d_%d"
    int getMoney = 0;        // "TotalGetMoney_%d_%d"
    int coin = 0;            // "TotalCoin_%d_%d"
};

// Reads the record of (month, date) and nothing else: a date that has no stored record shows
// its own target (TargetForDate, else TotalTaskMoney) and 0 for every tally, never the tallies
// of another day that the globals still hold.
DayRecord readDayRecord(int month, int date);

// End of a career day: writes the nine tallies of (month, date) from their globals, in the
// order MixburgerDrink, Money, Burger, Popkon, Drink, IceCream, GetMoney, Coin, TaskMoney,
// when the day is the date's best by earnings (TotalGetMoney at least the stored
// "TotalGetMoney_%d_%d", or no record yet); a day that earned less leaves the stored record as
// it was. Returns whether it wrote. Does not flush: the day's end stores the record and the
// advance it earns as one commit (career/CareerAdvance.h). The caller sets TotalGetMoney first.
bool writeDayRecord(int month, int date);
