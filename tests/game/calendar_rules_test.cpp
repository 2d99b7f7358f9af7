// The career calendar rules, the per-day key formats and the day-record helpers.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/Progress.h"
#include "app/StoredKeys.h"
#include "game_fixture.h"

using nlohmann::json;

namespace {

// Negative, so it can't equal a month, date or day that the cases expect to be computed; a rule
// that wrongly falls back to the current value fails the comparison.
constexpr int kUnchanged = -77;  // the "current value" the rules must hand back untouched

struct DayCase {
    int day;
    int month;  // MonthFromDay
    int date;   // DateFromDay
};

// Each month counts as 31 days, whatever the real calendar says, so month m covers days 31 * (m -
// 1) + 1 to 31 * m. Day 62 is therefore February 31 and day 63 is March 1.
TEST(CalendarRules, MonthAndDateFromDayOnTheMonthBoundaries) {
    // The two ends are lopsided. Day 0 falls into January with date 0, and December has no upper
    // bound: day 500 stays in month 12 with date 500 - 341 = 159.
    const std::vector<DayCase> cases = {
        {0, 1, 0},      {1, 1, 1},       {31, 1, 31},    {32, 2, 1},     {62, 2, 31},   {63, 3, 1},
        {93, 3, 31},    {94, 4, 1},      {155, 5, 31},   {156, 6, 1},    {217, 7, 31},  {218, 8, 1},
        {279, 9, 31},   {280, 10, 1},    {310, 10, 31},  {311, 11, 1},   {341, 11, 31}, {342, 12, 1},
        {372, 12, 31},  {373, 12, 32},   {500, 12, 159},
    };
    for (const DayCase& c : cases) {
        EXPECT_EQ(MonthFromDay(c.day, kUnchanged), c.month) << "day " << c.day;
        EXPECT_EQ(DateFromDay(c.day, kUnchanged), c.date) << "day " << c.day;
    }
}

TEST(CalendarRules, ANegativeDayLeavesMonthAndDateUnchanged) {
    // INT_MIN covers the extreme: taking a month's offset off it before checking the sign would
    // overflow.
    for (int day : {-1, -31, -372, INT_MIN}) {
        EXPECT_EQ(MonthFromDay(day, 5), 5) << day;
        EXPECT_EQ(DateFromDay(day, 17), 17) << day;
    }
}

TEST(CalendarRules, DayFromMonthDate) {
    struct Case {
        int month, date, day;
    };
    // The day is 31 * (month - 1) + date, so 3/14 gives 62 + 14 = 76. As the date goes unchecked,
    // 2/40 gives 31 + 40 = 71, the same day as 3/9.
    const std::vector<Case> cases = {
        {1, 1, 1}, {1, 31, 31}, {2, 1, 32}, {3, 14, 76}, {11, 31, 341}, {12, 1, 342}, {12, 31, 372},
        // the date is not checked, only the month
        {1, 0, 0}, {2, 40, 71},
        // any other month leaves the day as it was
        {0, 5, kUnchanged}, {13, 1, kUnchanged}, {-1, 1, kUnchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayFromMonthDate(c.month, c.date, kUnchanged), c.day) << c.month << "/" << c.date;
}

// All 372 pairs must survive the trip, including dates such as February 31 that exist only in this
// calendar.
TEST(CalendarRules, DayAndMonthDateRoundTripOverTheWholeYear) {
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const int day = DayFromMonthDate(m, d, kUnchanged);
            EXPECT_EQ(MonthFromDay(day, kUnchanged), m);
            EXPECT_EQ(DateFromDay(day, kUnchanged), d);
        }
}

TEST(CalendarRules, TargetForDateByWeekWithNoneOnRestDates) {
    struct Case {
        int date;
        // Empty means that the date has no target, either as a rest date or as one outside 1 to
        // 31.
        std::optional<int> target;
    };
    // Targets start at 100 and rise by 10 a week: date 15 is in the third week, so 100 + 2 * 10 =
    // 120. Multiples of 7 are rest dates, and 29 to 31 form a short fifth week at 140. INT_MAX is
    // not a multiple of 7, so it must be refused by range, not by the rest rule.
    const std::vector<Case> cases = {
        {1, 100},  {6, 100},  {7, {}},   {8, 110},  {13, 110}, {14, {}},   {15, 120}, {20, 120},
        {21, {}},  {22, 130}, {27, 130}, {28, {}},  {29, 140}, {31, 140},  {0, {}},   {32, {}},
        {-1, {}},  {INT_MAX, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetForDate(c.date), c.target) << "date " << c.date;
}

TEST(StoredKeys, PerDayKeysPutTheMonthFirstAndTheDateSecond) {
    EXPECT_STREQ(DayKey(kDateFill, 3, 14).c_str(), "DateFill_3_14");
    EXPECT_STREQ(DayKey(kTapDateData, 1, 1).c_str(), "TapDateData_1_1");
    EXPECT_STREQ(DayKey(kTotalMixburgerDrink, 12, 31).c_str(), "TotalMixburgerDrink_12_31");
    EXPECT_STREQ(DayKey(kTotalPopkon, 10, 2).c_str(), "TotalPopkon_10_2");
    // INT_MIN prints as 11 characters, the longest an int can be, which makes this key 19 + 2 * 12
    // = 43 characters before the terminator.
    EXPECT_EQ(std::string_view(DayKey(kTotalMixburgerDrink, INT_MIN, INT_MIN)),
              "TotalMixburgerDrink_-2147483648_-2147483648");  // fits the buffer
}

// --- the day-record helpers, on a real store ---

class DayRecordTest : public gametest::GameTest {};

TEST_F(DayRecordTest, WriteDayRecordStoresTheNineTalliesInOrder) {
    // The nine values all differ, so a tally stored under another's key shows up in the comparison
    // below.
    TotalMixburgerDrink = 11;
    TotalMoney = 220;
    TotalBurger = 7;
    TotalPopkon = 3;
    TotalDrink = 2;
    TotalIceCream = 4;
    TotalGetMoney = 180;
    TotalCoin = 33;
    TotalTaskMoney = 120;
    writeDayRecord(4, 16);

    // Sets and flushes go into one list in the order they happened, so the comparison checks keys,
    // values and order, and also fails if a flush appears.
    std::vector<std::string> ops;
    for (const json& e : eventsOfKind("store"))
        ops.push_back(e["op"] == "flush" ? "flush" : e["key"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(ops, (std::vector<std::string>{
                       "TotalMixburgerDrink_4_16=11", "TotalMoney_4_16=220", "TotalBurger_4_16=7",
                       "TotalPopkon_4_16=3", "TotalDrink_4_16=2", "TotalIceCream_4_16=4", "TotalGetMoney_4_16=180",
                       "TotalCoin_4_16=33", "TotalTaskMoney_4_16=120"}))
        << "the day's end flushes the record with the advance it earns";
    for (const json& e : storeSets()) EXPECT_EQ(e["type"], "int") << e.dump();
}

// A date keeps its best day by earnings: a day that earns less leaves the stored record whole.
TEST_F(DayRecordTest, ADateKeepsItsBestDay) {
    struct Case {
        // The -1 case stores nothing beforehand, which keeps "no record" distinct from a stored
        // record of 0 earnings.
        int stored;  // earnings stored before, -1 none
        int earned;
        bool written;
    };
    // Only strictly lower earnings are refused. A first record is written even with 0 earned, and
    // a tie (200 against 200) replaces the old record.
    const Case cases[] = {{-1, 0, true}, {219, 200, false}, {410, 0, false}, {200, 200, true}, {200, 219, true}};
    int date = 0;  // a date of its own for each case
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", earned " + std::to_string(c.earned));
        ++date;
        const std::string key = "TotalGetMoney_6_" + std::to_string(date);
        if (c.stored >= 0) {
            engine::store().setIntegerForKey(key, c.stored);
            // The 99 stands for the rest of the old record. If it turned into 7 while the earnings
            // stayed, the record would be a mix of two days.
            engine::store().setIntegerForKey("TotalMixburgerDrink_6_" + std::to_string(date), 99);
        }
        TotalGetMoney = c.earned;
        TotalMixburgerDrink = 7;
        EXPECT_EQ(writeDayRecord(6, date), c.written);
        EXPECT_EQ(engine::store().getIntegerForKey(key), c.written ? c.earned : c.stored);
        EXPECT_EQ(engine::store().getIntegerForKey("TotalMixburgerDrink_6_" + std::to_string(date)), c.written ? 7 : 99)
            << "the record is kept or replaced whole";
    }
}

TEST_F(DayRecordTest, ReadDayRecordReadsTheStoredTallies) {
    // Distinct values again, so that a field read from the wrong key can't pass.
    TotalMixburgerDrink = 5, TotalMoney = 6, TotalBurger = 7, TotalPopkon = 8, TotalDrink = 9;
    TotalIceCream = 10, TotalGetMoney = 11, TotalCoin = 12, TotalTaskMoney = 130;
    writeDayRecord(2, 22);
    ResetGlobalsForTests();  // the record must come from the store, not from the globals

    const DayRecord r = readDayRecord(2, 22);
    EXPECT_EQ((std::vector<int>{r.taskMoney, r.mixburgerDrink, r.money, r.burger, r.popkon, r.drink, r.iceCream,
                                r.getMoney, r.coin}),
              (std::vector<int>{130, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// A date without a record shows its own target and zeros: never the tallies of the last day
// played, which the globals still hold, whatever its "TapDateData" says.
TEST_F(DayRecordTest, ADateWithoutARecordShowsItsTargetAndZeros) {
    TotalMixburgerDrink = 1, TotalMoney = 2, TotalBurger = 3, TotalPopkon = 4, TotalDrink = 5;
    TotalIceCream = 6, TotalGetMoney = 7, TotalCoin = 8, TotalTaskMoney = 140;
    engine::store().setBoolForKey("TapDateData_5_9", true);
    // Date 9 has the flag set and date 10 does not, yet both must read the same. Both lie in the
    // second week, hence the target 110; a 140 here would have leaked from the global.
    for (int date : {9, 10}) {
        const DayRecord z = readDayRecord(5, date);
        EXPECT_EQ((std::vector<int>{z.taskMoney, z.mixburgerDrink, z.money, z.burger, z.popkon, z.drink, z.iceCream,
                                    z.getMoney, z.coin}),
                  (std::vector<int>{110, 0, 0, 0, 0, 0, 0, 0, 0}))
            << date;
    }
}

TEST_F(DayRecordTest, SetTargetForDateWritesAWorkingDatesTargetAndLeavesRestDatesAlone) {
    // 77 is no date's target, so the 120 expected below can only come from the call.
    TotalTaskMoney = 77;
    EXPECT_TRUE(SetTargetForDate(3, 15));
    EXPECT_EQ(TotalTaskMoney, 120);
    ASSERT_EQ(storeSets().size(), 1u);
    EXPECT_EQ(storeSets()[0]["key"], "TotalTaskMoney_3_15");
    EXPECT_EQ(storeSets()[0]["value"], 120);
    EXPECT_TRUE(eventsOfKind("store").size() == 1u) << "no flush: the caller decides";

    // Drops the write made for date 15, so that the final check sees only what the refused dates
    // did.
    clearEvents();
    // Rest dates and dates outside the month are refused alike: the call returns false, and both
    // the store and the 120 left by date 15 stay as they were.
    for (int rest : {7, 14, 21, 28, 0, 32}) {
        EXPECT_FALSE(SetTargetForDate(3, rest));
        EXPECT_EQ(TotalTaskMoney, 120) << rest;
    }
    EXPECT_TRUE(eventsOfKind("store").empty());
}

}  // namespace
