// The career advance after a successful day: the next working date of the calendar and how it
// is stored. The arithmetic is one pure function (NextWorkingDate); StoreCareerAdvance writes
// its result with the exact keys, order and flushes the results screen uses. Builds on the
// calendar rules (app/CalendarRules.h) and the key names (app/StoredKeys.h).
#pragma once

#include "app/CalendarRules.h"

struct CareerPosition {
    int month = 0;  // WhichMonth
    int date = 0;   // WhichDate
    int day = 0;    // WhichDay, the day of the year
    constexpr bool operator==(const CareerPosition&) const = default;
};

// How the position moved, which decides the keys written and their order.
enum class CareerStep {
    NextDate,      // dates 1..30 before a working date: date + 1, day + 1
    OverRestDate,  // dates 6, 13, 20, 27: date + 2, day + 2 (the rest date is skipped)
    NextMonth,     // date 31 of months 1..11: the first of the next month
    YearEnd,       // date 31 of month 12: date 1; the month and the day of the year stay
};

struct CareerAdvance {
    CareerPosition next;
    CareerStep step = CareerStep::NextDate;
};

// The position after a successful day at `played`. Pure: reads and writes nothing.
CareerAdvance NextWorkingDate(CareerPosition played);

// Stores an advance computed for the current month:
//   NextMonth:         "WhichDay", "WhichMonth", flush;
//   NextMonth/YearEnd: "WhichDate", DateFill (month, 1), TapDateData (month, 0), flush;
//   OverRestDate:      "WhichDay", "WhichDate", flush;   NextDate: "WhichDate", "WhichDay", flush;
//   both:              DateFill (month, date), flush; log "X:%d"; TapDateData (month, date - 1), flush.
void StoreCareerAdvance(const CareerAdvance& advance);

// The results screen's advance: NextWorkingDate on (WhichMonth, WhichDate, WhichDay), the
// globals set to the new position, then StoreCareerAdvance.
void AdvanceCareer();
