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
