// The bot player on short walks through the whole game: a fresh install, the turn of a month
// and the end of the year, each with a lost day, a pause, a relaunch, the calendar, a replay, a
// time-attack game and a creator round; and a check that the bot does notice a broken career.
#include <gtest/gtest.h>

#include <sstream>

#include "bot_player.h"
#include "engine/engine.h"
#include "whole_support.h"

namespace {

using bot::CareerDate;

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << "\n  " << l;
    return out.str();
}

struct Walk {
    const char* name;
    std::optional<CareerDate> startAt;
    int days;
    int loseEvery;
    CareerDate reached;  // where the stored career must stand after the walk
    int won, lost;
    bool yearDone;
};

class BotWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(BotWalk, PlaysThroughAndEverythingAgrees) {
    const Walk& w = GetParam();
    whole::TempDir dir("bot");
    bot::Options o;
    o.dataDir = dir.str("data");
    o.seed = 4242;
    o.startAt = w.startAt;
    o.careerDays = w.days;
    o.loseEvery = w.loseEvery;
    o.calendarEvery = 2;   // home and the calendar after every second won day
    o.replayEvery = 2;     // and a replay of the day before on every second visit
    o.pageAwayEvery = 2;   // and a look at another month before it
    o.pauseEvery = 2;
    o.relaunchEvery = 3;
    o.timeAttackWins = 1;
    o.loseOneTimeAttack = false;
    o.creatorRounds = 1;
    bot::Report r;
    {
        bot::Player player(o);
        r = player.run();
    }
    EXPECT_TRUE(r.failures.empty()) << joined(r.failures);
    EXPECT_EQ(r.daysPlayed, w.days);
    EXPECT_EQ(r.daysWon, w.won);
    EXPECT_EQ(r.daysLost, w.lost);
    EXPECT_EQ(r.reached, w.reached) << r.reached.str();
    EXPECT_EQ(r.yearDone, w.yearDone);
    EXPECT_GE(r.relaunches, 1);
    EXPECT_GE(r.calendarVisits, 2);
    EXPECT_GE(r.pauses, 1);
    EXPECT_GE(r.replays, 1);
    EXPECT_GE(r.pageAways, 1);
    EXPECT_EQ(r.timeAttackWins, 1);
    EXPECT_EQ(r.creatorBurgers, 1);
    EXPECT_EQ(r.photos, 1);
    EXPECT_GT(r.ordersServed, 30 * (w.won + 1)) << "the bot serves a kitchen's worth of orders every won game";

    // A new launch on the same data, as the next process would see it.
    {
        engine::SettingsStore stored(dir.str("data/settings.sqlite"));
        EXPECT_EQ(stored.getIntegerForKey("WhichMonth"), w.reached.month);
        EXPECT_EQ(stored.getIntegerForKey("WhichDate"), w.reached.date);
        EXPECT_EQ(stored.getIntegerForKey("WhichDay"), w.reached.day);
        EXPECT_EQ(stored.getIntegerForKey("TimerModeCount"), 1);
        EXPECT_TRUE(stored.getBoolForKey("DateFill_" + std::to_string(w.reached.month) + "_" + std::to_string(w.reached.date)));
    }
    EXPECT_TRUE(whole::entriesStartingWith(dir.path() / "data", "settings.sqlite.corrupt").empty());
}

// (days played includes the lost ones and the replays; a replay of the day before that is won
// leads back to the same date.)
INSTANTIATE_TEST_SUITE_P(
    Walks, BotWalk,
    ::testing::Values(
        Walk{"FreshInstall", std::nullopt, 5, 4, {1, 4, 4}, 4, 1, false},
        Walk{"TurnOfTheMonth", CareerDate{1, 29, 29}, 5, 4, {2, 1, 32}, 4, 1, false},
        Walk{"EndOfTheYear", CareerDate{12, 27, 368}, 5, 3, {12, 31, 372}, 4, 1, true},
        Walk{"PastTheEndOfTheYear", CareerDate{12, 31, 372}, 5, 0, {12, 31, 372}, 5, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The bot is only worth its checks if they fire: a reached date that goes missing from the store
// between two days is reported, and the walk goes on.
TEST(BotChecks, NoticeABrokenCareer) {
    whole::TempDir dir("bot-checks");
    bot::Options o;
    o.dataDir = dir.str("data");
    o.careerDays = 3;
    o.loseEvery = 0;
    o.relaunchEvery = 0;
    o.calendarEvery = 0;
    o.pauseEvery = 0;
    o.timeAttackWins = 0;
    o.creatorRounds = 0;
    int day = 0;
    o.progress = [&](const std::string& line) {
        if (line.rfind("won", 0) != 0) return;
        ++day;
        // On the results screen of the second day, before a button is pressed.
        if (day == 2) engine::store().setBoolForKey("DateFill_1_1", false);
    };
    bot::Player player(o);
    const bot::Report r = player.run();
    const std::string all = joined(r.failures);
    EXPECT_NE(all.find("reached date 1/1 was lost"), std::string::npos) << all;
    EXPECT_EQ(r.daysPlayed, 3) << "the walk goes on after a broken check";
}

}  // namespace
