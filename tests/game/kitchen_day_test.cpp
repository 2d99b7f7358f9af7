// A whole career day played through the scripted runner by a bot that reads the order card as a
// player does, and the day's record it leaves in the store.
#include "app/StoredKeys.h"
#include "kitchen_fixture.h"
#include "order_bot.h"

namespace gametest {
namespace {

class KitchenDayTest : public KitchenTest {};

TEST_F(KitchenDayTest, ABotServesAWholeDayAndTheRecordMatchesWhatItSaw) {
    openCareer(31 * 4 + 29);  // May 29: every ingredient, 140 to earn in 01:15
    desktop::ScriptRunner runner(*rt_);
    OrderBot bot(runner);
    const OrderBot::Day day = bot.playUntilResults();

    EXPECT_EQ(day.leftFor, "GameOverScene");
    ASSERT_TRUE(day.lastScoreShown.has_value());
    EXPECT_GT(day.served, 30);
    const engine::SettingsStore& s = engine::store();
    EXPECT_EQ(s.getIntegerForKey(DayKey(kTotalGetMoney, 5, 29)), *day.lastScoreShown);
    EXPECT_EQ(s.getIntegerForKey(DayKey(kTotalGetMoney, 5, 29)), SCORE);
    EXPECT_GE(SCORE, 140);  // served at once, every customer pays the top rate
    const int orders = s.getIntegerForKey(DayKey(kTotalMixburgerDrink, 5, 29));
    EXPECT_LE(orders, day.served);
    EXPECT_GE(orders, day.served - 1);  // at most a card tapped after 00:00 went unserved
    const std::pair<const char*, int> tallies[] = {{kTotalMixburgerDrink, TotalMixburgerDrink}, {kTotalMoney, TotalMoney},
                                                   {kTotalBurger, TotalBurger},   {kTotalPopkon, TotalPopkon},
                                                   {kTotalDrink, TotalDrink},     {kTotalIceCream, TotalIceCream},
                                                   {kTotalCoin, TotalCoin}};
    for (const auto& [key, value] : tallies) EXPECT_EQ(s.getIntegerForKey(DayKey(key, 5, 29)), value) << key;
    EXPECT_EQ(s.getIntegerForKey(DayKey(kTotalTaskMoney, 5, 29)), 140);
    // Nothing was built wrong: the bot never heard the buzzer.
    const auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "wrong.mp3"), 0);
}

}  // namespace
}  // namespace gametest
