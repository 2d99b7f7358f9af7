// The career calendar: twelve months of 31 dates, day of the year = 31 * (month - 1) + date
// (1..372). In every month the dates 7, 14, 21 and 28 are rest dates. These four rules are the
// only place the conversions are written; the calendar, the kitchens and the results screen
// all call them. A rule that "leaves the value unchanged" for some input takes the current
// value and returns it for that input:
//   WhichMonth = MonthFromDay(WhichDay, WhichMonth);
#pragma once

#include <optional>

// The month of a day of the year: 0..31 -> 1, 32..62 -> 2, ..., 342 and above -> 12.
// A negative day returns `currentMonth`.
int MonthFromDay(int day, int currentMonth);

// The day minus 31 for each whole month before it, by the thresholds of MonthFromDay
// (0..31 -> day, 32..62 -> day - 31, ..., 342 and above -> day - 341). A negative day returns
// `currentDate`. It does not look at the month.
int DateFromDay(int day, int currentDate);

// 31 * (month - 1) + date for a month of 1..12; any other month returns `currentDay`.
int DayFromMonthDate(int month, int date, int currentDay);

// The date's money target by its week: 1..6 -> 100, 8..13 -> 110, 15..20 -> 120,
// 22..27 -> 130, 29..31 -> 140. A rest date or a date outside 1..31 has none.
std::optional<int> TargetForDate(int date);

// A rest date: the seventh date of each full calendar row (7, 14, 21, 28). It has no target,
// cannot be selected on the calendar and is stepped over by the advance.
constexpr bool IsRestDate(int date) { return date >= 7 && date <= 28 && date % 7 == 0; }

inline constexpr int kDatesPerMonth = 31;
inline constexpr int kMonths = 12;

// A place in the career year: the three globals (and stored keys) WhichMonth, WhichDate, WhichDay.
struct CareerPosition {
    int month = 0;  // WhichMonth
    int date = 0;   // WhichDate
    int day = 0;    // WhichDay, the day of the year
    constexpr bool operator==(const CareerPosition&) const = default;
};

// A position the career can stand on: a working date of months 1..12 whose day of the year is
// DayFromMonthDate(month, date).
bool IsCareerPosition(const CareerPosition& p);

// What a stored position stands for: itself when it is one; else the working date its day of
// the year names, when that day is in 1..372; else January 1. The day of the year is the value
// the advance has always stored right, so it wins over a month or date that lags behind.
CareerPosition RepairedCareerPosition(const CareerPosition& stored);

// The position of (month, date), with its day of the year.
CareerPosition PositionOf(int month, int date);
