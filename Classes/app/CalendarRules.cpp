// The four career calendar rules.
#include "app/CalendarRules.h"

#include <algorithm>

int MonthFromDay(int day, int currentMonth) {
    if (day < 0) return currentMonth;
    if (day <= kDatesPerMonth) return 1;  // day 0 still counts as the first month
    // Subtracting 1 keeps a month's last date in that month: day 62 gives 61 / 31 + 1 = 2, where
    // 62 / 31 + 1 would give 3. The cap holds days past 372 in month 12.
    return std::min(kMonths, (day - 1) / kDatesPerMonth + 1);
}

int DateFromDay(int day, int currentDate) {
    if (day < 0) return currentDate;
    // Negative days have already returned, so the 1 passed here is never handed back. Past day 372
    // the result exceeds 31: 373 gives 32.
    return day - kDatesPerMonth * (MonthFromDay(day, 1) - 1);
}

int DayFromMonthDate(int month, int date, int currentDay) {
    if (month < 1 || month > kMonths) return currentDay;
    return kDatesPerMonth * (month - 1) + date;
}

std::optional<int> TargetForDate(int date) {
    struct Week {
        int first, last, target;
    };
    static constexpr Week kWeeks[] = {
        {1, 6, 100}, {8, 13, 110}, {15, 20, 120}, {22, 27, 130}, {29, 31, 140},
    };
    for (const Week& w : kWeeks)
        if (date >= w.first && date <= w.last) return w.target;
    return std::nullopt;  // a rest date (7, 14, 21, 28) or outside the month
}

bool IsCareerPosition(const CareerPosition& p) {
    return p.month >= 1 && p.month <= kMonths && p.date >= 1 && p.date <= kDatesPerMonth && !IsRestDate(p.date) &&
           p.day == DayFromMonthDate(p.month, p.date, -1);
}

CareerPosition RepairedCareerPosition(const CareerPosition& stored) {
    if (IsCareerPosition(stored)) return stored;
    if (stored.day >= 1 && stored.day <= kMonths * kDatesPerMonth) {
        // Stored {1, 31, 32} fails the check, since January 31 is day 31; day 32 rebuilds it as
        // {2, 1, 32}.
        const CareerPosition fromDay{MonthFromDay(stored.day, 1), DateFromDay(stored.day, 1), stored.day};
        // Day 38 names February 7, a rest date, so it falls through to January 1.
        if (IsCareerPosition(fromDay)) return fromDay;
    }
    return PositionOf(1, 1);
}

CareerPosition PositionOf(int month, int date) { return {month, date, DayFromMonthDate(month, date, 0)}; }
