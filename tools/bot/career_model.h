// The bot's own picture of the career, written from the game's rules as a player learns them
// and kept apart from the game's code, so that the bot can tell the game when it goes wrong:
// twelve months of 31 dates, rest dates 7, 14, 21 and 28, the money target and shift clock of
// each date, where a won day leads, and the time-attack target.
#pragma once

#include <string>

namespace bot {

struct CareerDate {
    int month = 1;  // 1..12
    int date = 1;   // 1..31
    int day = 1;    // day of the year, 31 * (month - 1) + date
    bool operator==(const CareerDate&) const = default;
    std::string str() const;  // "3/14 (day 76)"
};

inline bool isRestDate(int date) { return date == 7 || date == 14 || date == 21 || date == 28; }

// The money target of a working date; 0 for a rest date or a date outside 1..31.
inline int targetOf(int date) {
    if (date < 1 || date > 31 || isRestDate(date)) return 0;
    return 100 + 10 * ((date - 1) / 7);
}

// The shift clock at the start of a day with this target, in seconds; 0 when none.
inline int careerClockSeconds(int target) {
    switch (target) {
    case 100: return 55;
    case 110: return 60;
    case 120: return 65;
    case 130: return 70;
    case 140: return 75;
    default: return 0;
    }
}

// The time-attack clock for a target, in seconds: 55 s at 100 and 5 s more for each 10 up to
// 170 (90 s), then 100, 110 and 120 s; 0 for targets off the table.
inline int timeAttackClockSeconds(int target) {
    if (target >= 200) return 120;
    if (target < 100 || target % 10 != 0) return 0;
    if (target <= 170) return 55 + (target - 100) / 2;
    return 100 + (target - 180);
}

// Where a won day leads: the next working date, in the won date's own month. December 31 is the
// last day of the career year: the career stays on it.
inline CareerDate nextAfterWin(CareerDate d) {
    if (d.date == 31) {
        if (d.month < 12) {
            ++d.month;
            d.date = 1;
            d.day = 31 * (d.month - 1) + 1;
        }
        return d;
    }
    const int step = isRestDate(d.date + 1) ? 2 : 1;
    d.date += step;
    d.day += step;
    return d;
}

// A place the career can stand on: a working date of the twelve months, with its own day.
inline bool isCareerPosition(const CareerDate& d) {
    return d.month >= 1 && d.month <= 12 && d.date >= 1 && d.date <= 31 && !isRestDate(d.date) &&
           d.day == 31 * (d.month - 1) + d.date;
}

// The month a day of the year falls in, and its date, by whole 31-day months.
inline int monthOfDay(int day) { return day <= 31 ? 1 : day >= 342 ? 12 : (day - 1) / 31 + 1; }
inline int dateOfDay(int day) { return day - 31 * (monthOfDay(day) - 1); }

// The target a time-attack game is built with, from the number of won games alone: 100, and 10
// more for every five games won.
inline int timeAttackTarget(int wonGames) { return 100 + 10 * (wonGames / 5); }

const char* monthName(int month);  // "JANUARY" .. "DECEMBER", "" outside 1..12

}  // namespace bot
