// The career advance after a successful day: the next working date of the calendar and how it
// is stored. The arithmetic is one pure function (NextWorkingDate); StoreCareerAdvance writes
// its result, the new position and the marks that reach it, as one commit. Builds on the
// calendar rules (app/CalendarRules.h) and the key names (app/StoredKeys.h).
#pragma once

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

// Stores an advance, every group in one commit (a kill leaves the old career or the new one):
//   NextMonth:     "WhichDay", "WhichMonth", "WhichDate", DateFill (month, 1), TapDateData (month, 0);
//   OverRestDate:  "WhichDay", "WhichDate", "WhichMonth", DateFill (month, date), log "X:%d",
//                  TapDateData (month, date - 1);
//   NextDate:      "WhichDate", "WhichDay", "WhichMonth", then the same two marks and log;
//   YearEnd:       "WhichMonth", "WhichDate", "WhichDay" of December 31 (already reached);
// then one flush. "WhichMonth" is written every time, so that the stored month always goes with
// the stored date, also after a replay of a date in an earlier month.
void StoreCareerAdvance(const CareerAdvance& advance);

// The results screen's advance: NextWorkingDate on (WhichMonth, WhichDate, WhichDay), the
// globals set to the new position, then StoreCareerAdvance. Returns the advance.
CareerAdvance AdvanceCareer();
