// Stored progress: the first-run values, the career position loaded at launch, a date's
// target, and the per-day record (eleven keys per date, StoredKeys.h). The game works on the
// globals (Globals.h) while a scene runs; these helpers copy them to and from the store at the
// moments the scenes name.
#pragma once

// Launch, first run: "IasAppLoadeFirstTime" true; "WhichMonth" 1, "WhichDate" 1, "WhichDay" 1;
// "TimerModeCount" 0; then the record of month 1, date 1 (reached, tap fallback on, eight zero
// tallies, target 100). The store is flushed after every single write.
void WriteFirstRunValues();

// Launch, every time: "TimerModeCount", "WhichMonth", "WhichDate" and "WhichDay" into the
// globals of the same names (missing keys read 0), each logged.
void LoadCareerPosition();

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

// What a missing tally of a date reads as: the global of the same name, or 0.
enum class TallyFallback { Globals, Zero };

// The fallback for a date the player selects: "TapDateData_%d_%d" true -> Globals, else Zero.
TallyFallback TallyFallbackForDate(int month, int date);

// Reads the record of (month, date). The target always falls back to TotalTaskMoney; the
// eight tallies fall back as `fallback` says.
DayRecord readDayRecord(int month, int date, TallyFallback fallback);

// End of a career day: writes the nine tallies of (month, date) from their globals, in the
// order MixburgerDrink, Money, Burger, Popkon, Drink, IceCream, GetMoney, Coin, TaskMoney,
// flushing after each. The caller sets TotalGetMoney and WhichDate first.
void writeDayRecord(int month, int date);
