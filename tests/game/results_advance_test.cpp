// The career advance after a successful day: the next working date and the exact store writes,
// one commit for the day's record, the position and the marks that reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "career/CareerAdvance.h"
#include "game_fixture.h"

namespace {

struct AdvanceCase {
    const char* name;
    CareerPosition played;
    CareerPosition next;
    CareerStep step;
    std::vector<std::string> writes;  // "KEY=VALUE" or "flush", in order
    const char* xLog;                 // the "X:%d" line, when the step logs one
};

const AdvanceCase kCases[] = {
    {"Date5", {3, 5, 67}, {3, 6, 68}, CareerStep::NextDate,
     {"WhichDate=6", "WhichDay=68", "WhichMonth=3", "DateFill_3_6=true", "TapDateData_3_5=true", "flush"}, "X:5"},
    {"Date6SkipsRestDate7", {3, 6, 68}, {3, 8, 70}, CareerStep::OverRestDate,
     {"WhichDay=70", "WhichDate=8", "WhichMonth=3", "DateFill_3_8=true", "TapDateData_3_7=true", "flush"}, "X:7"},
    {"Date13SkipsRestDate14", {1, 13, 13}, {1, 15, 15}, CareerStep::OverRestDate,
     {"WhichDay=15", "WhichDate=15", "WhichMonth=1", "DateFill_1_15=true", "TapDateData_1_14=true", "flush"}, "X:14"},
    {"Date27SkipsRestDate28", {1, 27, 27}, {1, 29, 29}, CareerStep::OverRestDate,
     {"WhichDay=29", "WhichDate=29", "WhichMonth=1", "DateFill_1_29=true", "TapDateData_1_28=true", "flush"}, "X:28"},
    {"Date30", {1, 30, 30}, {1, 31, 31}, CareerStep::NextDate,
     {"WhichDate=31", "WhichDay=31", "WhichMonth=1", "DateFill_1_31=true", "TapDateData_1_30=true", "flush"}, "X:30"},
    {"May31ToJune1", {5, 31, 155}, {6, 1, 156}, CareerStep::NextMonth,
     {"WhichDay=156", "WhichMonth=6", "WhichDate=1", "DateFill_6_1=true", "TapDateData_6_0=true", "flush"},
     nullptr},
    {"November31ToDecember1", {11, 31, 341}, {12, 1, 342}, CareerStep::NextMonth,
     {"WhichDay=342", "WhichMonth=12", "WhichDate=1", "DateFill_12_1=true", "TapDateData_12_0=true", "flush"},
     nullptr},
    // The year does not wrap: December 31 is its last day, and the career stays on it.
    {"December31EndsTheYear", {12, 31, 372}, {12, 31, 372}, CareerStep::YearEnd,
     {"WhichMonth=12", "WhichDate=31", "WhichDay=372", "flush"}, nullptr},
};

class CareerAdvanceTest : public gametest::GameTest, public ::testing::WithParamInterface<AdvanceCase> {
protected:
    // The writes of the career's position and marks, and the flushes (the day's record is
    // written before them, in the same commit).
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("store"))
            if (e["op"] == "flush" || e["key"].get<std::string>().rfind("Total", 0) != 0)
                out.push_back(e["op"] == "flush" ? std::string("flush")
                                             : e["key"].get<std::string>() + "=" + e["value"].dump());
        return out;
    }
};

TEST_P(CareerAdvanceTest, NextWorkingDateAndItsWrites) {
    const AdvanceCase& c = GetParam();
    const CareerAdvance pure = NextWorkingDate(c.played);
    EXPECT_EQ(pure.next, c.next) << pure.next.month << "/" << pure.next.date << " day " << pure.next.day;
    EXPECT_EQ(pure.step, c.step);

    WhichMonth = c.played.month;
    WhichDate = c.played.date;
    WhichDay = c.played.day;
    engine::store().setIntegerForKey("WhichMonth", c.played.month);  // the career's own date
    engine::store().setIntegerForKey("WhichDate", c.played.date);
    engine::store().setIntegerForKey("WhichDay", c.played.day);
    SCORE = TotalGetMoney = TotalTaskMoney = 120;
    clearEvents();
    const CareerDayEnd end = StoreCareerDay();
    EXPECT_TRUE(end.won);
    EXPECT_FALSE(end.replay);
    EXPECT_EQ(CareerDayReachedNothing, c.step == CareerStep::YearEnd);
    EXPECT_EQ((CareerPosition{WhichMonth, WhichDate, WhichDay}), c.next)
        << WhichMonth << "/" << WhichDate << " day " << WhichDay;
    EXPECT_EQ(writes(), c.writes);
    const std::vector<std::string> logs = logLines();
    if (c.xLog)
        EXPECT_EQ(logs, std::vector<std::string>{c.xLog});
    else
        EXPECT_TRUE(logs.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CareerAdvanceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AdvanceCase>& i) { return std::string(i.param.name); });

}  // namespace
