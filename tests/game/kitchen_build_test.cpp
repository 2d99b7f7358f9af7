// The career kitchen as it is built: usable buttons by day, the day's target and clock, the
// resets of a new day, the layout on the wide screen.
#include <set>

#include "app/StoredKeys.h"
#include "kitchen_fixture.h"

namespace gametest {
namespace {

class KitchenBuildTest : public KitchenTest {};

// Reads the clock back from the pictures on screen: each digit sprite's file name has its digit
// right after the prefix, so 0, 0, 5, 5 gives "0055" and then "00:55". The sprites must stand in
// reading order, minutes first.
std::string ClockShown(const Kitchen& k) {
    std::string s;
    for (const engine::Sprite* d : k.clockDigitSprites) {
        const std::string& f = d->getTextureFile();  // game_timer_digital_N.png
        s += f.substr(std::string("game_timer_digital_").size(), 1);
    }
    return s.substr(0, 2) + ":" + s.substr(2);
}

// `usable` holds button indexes from 1 to 18; an index left out must be dimmed on that day.
struct UsableCase {
    int day;
    std::set<int> usable;
};

TEST_F(KitchenBuildTest, ButtonsAreLitOnlyFromTheirCareerDay) {
    const std::set<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const UsableCase cases[] = {
        {1, {1, 2, 4, 5, 12}},
        {2, {1, 2, 4, 5, 12, 18}},
        {7, {1, 2, 4, 5, 12, 17, 18}},
        {21, {1, 2, 4, 5, 6, 12, 17, 18}},
        {121, all},
    };
    for (const UsableCase& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day));
        CareerModeScene* k = openCareer(c.day);
        for (int i = 1; i <= 18; ++i) {
            const engine::Sprite* b = k->ingredientButtons[std::size_t(i)];
            EXPECT_EQ(b->getTag(), i);
            // Opacity 100 marks a dimmed button, one that also ignores taps.
            EXPECT_EQ(b->getOpacity(), c.usable.count(i) ? 255 : 100) << "button " << i;
        }
    }
}

struct WeekCase {
    int date;
    int target;
    const char* clock;
};

// Target and clock rise together by week: 10 more money and 5 more seconds at dates 8, 15, 22 and
// 29.
TEST_F(KitchenBuildTest, TheDateSetsTargetAndClock) {
    const WeekCase cases[] = {{1, 100, "00:55"},  {6, 100, "00:55"},  {8, 110, "01:00"}, {15, 120, "01:05"},
                              {22, 130, "01:10"}, {29, 140, "01:15"}, {31, 140, "01:15"}};
    for (const WeekCase& c : cases) {
        SCOPED_TRACE("date " + std::to_string(c.date));
        clearEvents();
        // The career calendar gives each month 31 days, so date 31 here is day 62 and still
        // February.
        CareerModeScene* k = openCareer(31 + c.date);  // February
        EXPECT_EQ(WhichMonth, 2);
        EXPECT_EQ(TotalTaskMoney, c.target);
        // The target must also be in the settings store, under the key of its month and date.
        EXPECT_EQ(engine::store().getIntegerForKey(DayKey(kTotalTaskMoney, 2, c.date)), c.target);
        EXPECT_EQ(k->targetLabel->getString(), std::to_string(c.target));
        EXPECT_EQ(ClockShown(*k), c.clock);
    }
}

TEST_F(KitchenBuildTest, ARestDateKeepsTheTargetAndStoresNothing) {
    // Date 14 lies in the week of 110 and 01:00, so finding 130 and 01:10 below shows that the
    // earlier target was kept and the clock went with it.
    TotalTaskMoney = 130;
    CareerModeScene* k = openCareer(14);
    EXPECT_EQ(TotalTaskMoney, 130);
    EXPECT_TRUE(storeSets().empty());
    EXPECT_EQ(k->targetLabel->getString(), "130");
    EXPECT_EQ(ClockShown(*k), "01:10");
}

TEST_F(KitchenBuildTest, WhichMonthFollowsTheDay) {
    // Day 65 is 2 * 31 + 3, the third of March; the month is set to 7 so that only working it out
    // from the day can give 3.
    WhichDay = 65;
    WhichMonth = 7;
    WhichDate = 3;
    open<CareerModeScene>();
    EXPECT_EQ(WhichMonth, 3);
}

TEST_F(KitchenBuildTest, ARetryOfTheSameDayStartsFromZero) {
    CareerModeScene* k = openCareer(40);
    SCORE = 55;
    TotalMoney = TotalCoin = TotalGetMoney = TotalMixburgerDrink = TotalBurger = TotalDrink = TotalPopkon =
        TotalIceCream = 3;
    // The counters are non-zero by now, so the zeros below can only come from opening the day
    // again. `k` must be taken anew, since the labels and tags belong to the new kitchen.
    k = openCareer(40);
    for (int v : {SCORE, TotalMoney, TotalCoin, TotalGetMoney, TotalMixburgerDrink, TotalBurger, TotalDrink,
                  TotalPopkon, TotalIceCream})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(k->scoreLabel->getString(), "0");
    EXPECT_EQ(WhichGames, 1);
    // One below the first slots, 101 for the burger and 201 for the side: nothing is placed yet.
    EXPECT_EQ(k->topLayerTag, 100);
    EXPECT_EQ(k->topSideTag, 200);
    EXPECT_EQ(k->trayTag, 1001);
}

TEST_F(KitchenBuildTest, TellsTheHostThePlayerIsInThePlayArea) {
    openCareer(1);
    const auto calls = hostCalls();
    // Stops the test here if calls are absent, as indexing past the end of the vector is
    // undefined.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "DontAllowFullScreen");
    EXPECT_EQ(calls[1]["method"], "hideBannerAd");
    const auto logs = logLines();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "WhichDay CareerMode :1"), logs.end());
}

// Squeezed to 0.85, the layer has room for about 1204 units across 1024, some 180 more; moving the
// edge items out by 88 a side uses 176 of them. The background's 1.2 makes up for the squeeze:
// 0.85 * 1.2 = 1.02, still the full width.
TEST_F(KitchenBuildTest, WideScreenLayout) {
    CareerModeScene* k = openCareer(1);
    EXPECT_FLOAT_EQ(k->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(k->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(k->background->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(k->background->getScaleY(), 1.0f);
    EXPECT_EQ(k->pauseButton->getPosition(), engine::Vec2(71.614f - 88, 698.466f));
    EXPECT_EQ(k->orderPanel->getPosition(), engine::Vec2(880 + 88, 598));
    EXPECT_EQ(k->orderPanel->getTextureFile(), "game_timer_bar_bg.png");
    EXPECT_EQ(k->patienceBar->getPosition(), engine::Vec2(879 + 88, 446));
    EXPECT_EQ(k->orderIcons[5]->getPosition(), engine::Vec2(965 + 88, 613));
    // Everything the player must reach stays on the screen after the squeeze.
    for (const engine::Node* n : {static_cast<const engine::Node*>(k->pauseButton), static_cast<const engine::Node*>(k->orderPanel),
                                  static_cast<const engine::Node*>(k->ingredientButtons[1]),
                                  static_cast<const engine::Node*>(k->ingredientButtons[15])}) {
        const engine::Rect box = engine::worldBox(n);
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), 1024);
    }
}

// The bar loses 100 / 15, about 6.7 points a second, so the 0.5 allowed is worth four frames or
// so.
TEST_F(KitchenBuildTest, PatienceBarEmptiesOverFifteenSeconds) {
    CareerModeScene* k = openCareer(1);
    EXPECT_FLOAT_EQ(k->patienceBar->getPercentage(), 100);
    step(7.5);
    EXPECT_NEAR(k->patienceBar->getPercentage(), 50, 0.5);
}

}  // namespace
}  // namespace gametest
