// The career advance after a successful day: the next working date of the calendar and how it
// is stored. The arithmetic is one pure function (NextWorkingDate); StoreCareerDay stores the
// day's record with the advance it earns, the new position and the marks that reach it, as one
// commit. Builds on the
// calendar rules (app/CalendarRules.h) and the key names (app/StoredKeys.h).
#pragma once

#include <optional>

#include "app/CalendarRules.h"

// How the position moved, which decides the keys written and their order.
enum class CareerStep {
    NextDate,      // dates 1..30 before a working date: date + 1, day + 1
    OverRestDate,  // dates 6, 13, 20, 27: date + 2, day + 2 (the rest date is skipped)
    NextMonth,     // date 31 of months 1..11: the first of the next month
    YearEnd,       // December 31: the career year is over and the position stays on it
};

struct CareerAdvance {
    CareerPosition next;
    CareerStep step = CareerStep::NextDate;
};

// The position after a successful day at `played`, in the played date's own month (a replay of
// an earlier date leads to the date after it). Pure: reads and writes nothing.
CareerAdvance NextWorkingDate(CareerPosition played);

// Writes an advance (the store's writes only; the caller flushes, StoreCareerDay):
//   NextMonth:     "WhichDay", "WhichMonth", "WhichDate", DateFill (month, 1), TapDateData (month, 0);
//   OverRestDate:  "WhichDay", "WhichDate", "WhichMonth", DateFill (month, date), log "X:%d",
//                  TapDateData (month, date - 1);
//   NextDate:      "WhichDate", "WhichDay", "WhichMonth", then the same two marks and log;
//   YearEnd:       "WhichMonth", "WhichDate", "WhichDay" of December 31 (already reached).
// "WhichMonth" is written every time, so that the stored month always goes with the stored date.
void StoreCareerAdvance(const CareerAdvance& advance);

// What the end of a career day stored.
struct CareerDayEnd {
    bool won = false;          // SCORE reached TotalTaskMoney
    bool recordKept = false;   // the date's stored record was better: the day's own was not stored
    bool replay = false;       // the day was a date before the career's own: it reached nothing new
    std::optional<CareerAdvance> advance;  // the advance stored, for a won day of the career's own date
};

// The end of a career day at 00:00, after the kitchen has set TotalGetMoney and WhichDate: the
// day's record (writeDayRecord: the date keeps its best day) and, for a won day on the
// career's own date, the advance to the next working date (the globals move to it), all in
// ONE commit: a game killed at any moment reopens on the career before the day or on the whole
// won day, never on a won record with the career still before it. The career's position is
// its furthest date and never moves back: a won replay of an earlier date stores its record
// (when it is the date's best) and leaves the position, and the globals, where they are.
// Sets CareerDayReachedNothing for the results screen.
CareerDayEnd StoreCareerDay();

