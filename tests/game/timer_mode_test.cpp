// The time-attack kitchen: its target and clock by the games won, every button usable, orders
// without regard to the day, top pay, and the count of won games it stores.
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>

#include "app/StoredKeys.h"
#include "career/GameOverScene.h"
#include "engine/label.h"
#include "engine/picture_helpers.h"
#include "kitchen/Catalogue.h"
#include "kitchen_fixture.h"
#include "menus_helpers.h"
#include "order_bot.h"

namespace gametest {
namespace {

class TimerModeTest : public KitchenTest {
protected:
    TimerModeScene* k = nullptr;

    std::string shown() const {
        std::string s;
        for (const engine::Sprite* d : k->clockDigitSprites)
            s += d->getTextureFile().substr(std::string("game_timer_digital_").size(), 1);
        return s.substr(0, 2) + ":" + s.substr(2);
    }
    void runToTheEnd() {
        while (shown() != "00:00") step(1);
    }
    std::vector<std::string> timerModeCountWrites() const {
        std::vector<std::string> out;
        for (const auto& e : storeSets())
            if (e["key"] == kTimerModeCount) out.push_back(e["value"].dump());
        return out;
    }
};

struct TargetCase {
    int count;
    int target;
    const char* clock;
};

// The target is the stored count's alone, whatever target a career day or an earlier game left
// in memory; the kitchen shows the count.
TEST_F(TimerModeTest, TheTargetFollowsTheGamesWonAlone) {
    const TargetCase cases[] = {
        {0, 100, "00:55"},  {4, 100, "00:55"},   {5, 110, "01:00"},  {9, 110, "01:00"},
        {10, 120, "01:05"}, {23, 140, "01:15"},  {49, 190, "01:50"}, {50, 200, "02:00"},
        {64, 220, "02:00"}, {-3, 100, "00:55"},  // a count below 0 counts as none
        {2147483647, 2147483647, "02:00"},       // the target at the top of the int range stays there
    };
    for (const int inMemory : {100, 140, 170}) {
        for (const TargetCase& c : cases) {
            SCOPED_TRACE("count " + std::to_string(c.count) + ", target " + std::to_string(inMemory) + " in memory");
            TimerModeCount = c.count;
            TotalTaskMoney = inMemory;
            k = openTimer();
            EXPECT_EQ(TotalTaskMoney, c.target);
            EXPECT_EQ(k->targetLabel->getString(), std::to_string(c.target));
            EXPECT_EQ(shown(), c.clock);
            EXPECT_EQ(k->gamesWonLabel->getString(), "GAMES WON: " + std::to_string(c.count));
        }
    }
}

// Five games won: 110 and 01:00, and the same after a lost game and its retry from the results,
// after a career day on January 29 (a target of 140 in memory) and after a relaunch.
TEST_F(TimerModeTest, TheTargetIsTheSameAfterARetryACareerDayAndARelaunch) {
    ASSERT_TRUE(launch());
    engine::store().setIntegerForKey(kTimerModeCount, 5);
    ASSERT_TRUE(engine::store().flush());
    restart();
    ASSERT_TRUE(launch());
    ASSERT_EQ(TimerModeCount, 5);
    auto expectTheTarget = [&](const std::string& when) {
        SCOPED_TRACE(when);
        k = runningLayer<TimerModeScene>();
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(TotalTaskMoney, 110);
        EXPECT_EQ(shown(), "01:00");
        EXPECT_EQ(k->gamesWonLabel->getString(), "GAMES WON: 5");
    };
    openTimer();
    expectTheTarget("the first game");
    runToTheEnd();
    step(1.0 + GameOverScene::kEntrance + 0.2);  // the results, their fade and their buttons' entrance
    auto* results = runningLayer<GameOverScene>();
    ASSERT_NE(results, nullptr);
    engine::MenuItemImage* retry = menustest::FindItem(results, "fail_btn_retry.png");
    ASSERT_NE(retry, nullptr);
    tap(menustest::CentreOf(retry));
    step(0.6);  // the fade into the new game, before its first tick
    expectTheTarget("a retry after a lost game");

    openCareer(29);
    EXPECT_EQ(TotalTaskMoney, 140);
    openTimer();
    expectTheTarget("after a career day");

    restart();
    ASSERT_TRUE(launch());
    openTimer();
    expectTheTarget("after a relaunch");
}

TEST_F(TimerModeTest, AWonGameStoresOneMoreWin) {
    TimerModeCount = 2;
    TotalTaskMoney = 130;
    engine::store().setIntegerForKey(kTimerModeCount, 2);
    k = openTimer();
    SCORE = 130;  // as if earned
    clearEvents();
    runToTheEnd();
    // Stored in the tick whose clock reads 00:00, before the results show.
    EXPECT_EQ(timerModeCountWrites(), std::vector<std::string>{"3"});
    EXPECT_EQ(runningLayer<GameOverScene>(), nullptr);
    const auto store = eventsOfKind("store");
    EXPECT_EQ(store.back()["op"], "flush");
    for (const auto& e : storeSets())  // no day record
        EXPECT_EQ(e["key"].get<std::string>().find("Total"), std::string::npos) << e["key"];
    EXPECT_EQ(TimerModeCount, 3);
    EXPECT_EQ(TotalGetMoney, 130);
    step(1);
    EXPECT_NE(runningLayer<GameOverScene>(), nullptr);
}

// A count of won games at the top of the int range stays there after one more win.
TEST_F(TimerModeTest, AWinAtTheLargestCountKeepsTheCountThere) {
    constexpr int kLargest = 2147483647;
    TimerModeCount = kLargest;
    TotalTaskMoney = 130;
    engine::store().setIntegerForKey(kTimerModeCount, kLargest);
    k = openTimer();
    SCORE = TotalTaskMoney;  // as if earned
    clearEvents();
    runToTheEnd();
    EXPECT_EQ(timerModeCountWrites(), std::vector<std::string>{std::to_string(kLargest)});
    EXPECT_EQ(TimerModeCount, kLargest);
    EXPECT_EQ(engine::store().getIntegerForKey(kTimerModeCount), kLargest);
    step(1);
    EXPECT_NE(runningLayer<GameOverScene>(), nullptr);
}

TEST_F(TimerModeTest, EveryButtonIsUsableAndThereIsNoPatienceBar) {
    WhichDay = 1;  // the career day plays no part
    k = openTimer();
    EXPECT_EQ(WhichGames, 2);
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(k->ingredientButtons[std::size_t(i)]->getOpacity(), 255) << i;
    EXPECT_EQ(k->orderPanel->getTextureFile(), "game_timer_bar_bg_timeattact.png");
    EXPECT_EQ(k->orderPanel->getPosition(), engine::Vec2(968, 598));
    EXPECT_TRUE(std::none_of(k->getChildren().begin(), k->getChildren().end(), [](const engine::Node* n) {
        return dynamic_cast<const engine::ProgressBar*>(n) != nullptr;
    }));
    EXPECT_FALSE(k->isScheduled("Progressbar"));
    EXPECT_TRUE(k->isScheduled("update"));
    const auto logs = logLines();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "TimerModeCount :0"), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "TimerModeCountXX :0"), logs.end());
}

TEST_F(TimerModeTest, OrdersNeverAskForFilling11AndAskForEverySide) {
    k = openTimer();
    std::map<int, int> kinds;
    std::set<int> fillings, sides;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        engine::rng().seed(seed);
        for (int i = 0; i < 300; ++i) {
            k->RendomNoGenerate(0);
            ++kinds[k->orderKind];
            if (k->orderKind != 2)
                for (int f = 1; f <= k->fillingCount; ++f) fillings.insert(arr[f]);
            if (k->orderKind != 1) sides.insert(Which);
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(fillings, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sides, (std::set<int>{13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(arr[10], 11);
}

TEST_F(TimerModeTest, ATopBunWithTheWrongFillingCountOnlyBuzzes) {
    k = openTimer();
    ASSERT_TRUE(drawKind(k, 1, 2));
    clearEvents();
    tapButton(k, 1);
    tapButton(k, arr[1]);
    tapButton(k, 12);
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3", catalogue::at(arr[1]).sound, "wrong.mp3"}));
}

TEST_F(TimerModeTest, EveryOrderPaysTheTopRateAndTheNextFollowsSooner) {
    struct Case { int kind, score, coin, money; };
    const Case cases[] = {{1, 10, 5, 7}, {2, 8, 3, 5}, {3, 15, 8, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ResetGlobalsForTests();
        k = openTimer();
        ASSERT_TRUE(drawKind(k, c.kind));
        step(10);  // no patience runs out here
        for (int i : orderTaps(*k, arr, Which)) tapButton(k, i);
        EXPECT_FALSE(WhichButtonTapShow[1] || WhichButtonTapShow[12]);  // the career's flags stay untouched
        frames(17);  // TaskComplit, 0.3 s after the last tap began
        EXPECT_EQ(SCORE, c.score);
        EXPECT_EQ(TotalCoin, c.coin);
        EXPECT_EQ(TotalMoney, c.money);
        EXPECT_EQ(TotalMixburgerDrink, 1);
        EXPECT_EQ(TotalBurger, c.kind == 2 ? 0 : 1);
        EXPECT_EQ(TotalIceCream + TotalDrink + TotalPopkon, c.kind == 1 ? 0 : 1);

        for (engine::Sprite* icon : k->orderIcons) icon->setVisible(false);
        frames(41);
        EXPECT_TRUE(std::none_of(k->orderIcons.begin(), k->orderIcons.end(), [](auto* i) { return i->isVisible(); }));
        frames(1);  // 0.7 s after serving: the next card
        EXPECT_TRUE(std::any_of(k->orderIcons.begin(), k->orderIcons.end(), [](auto* i) { return i->isVisible(); }));
    }
}

TEST_F(TimerModeTest, ABotWinsAFirstGame) {
    k = openTimer();
    EXPECT_EQ(TotalTaskMoney, 100);
    desktop::ScriptRunner runner(*rt_);
    OrderBot bot(runner);
    const OrderBot::Day game = bot.playUntilResults();
    EXPECT_EQ(game.leftFor, "GameOverScene");
    ASSERT_TRUE(game.lastScoreShown.has_value());
    EXPECT_GE(*game.lastScoreShown, 100);
    EXPECT_EQ(SCORE, *game.lastScoreShown);
    EXPECT_EQ(TotalGetMoney, SCORE);
    EXPECT_EQ(TimerModeCount, 1);
    EXPECT_EQ(engine::store().getIntegerForKey(kTimerModeCount), 1);
}

// The first game opens with a card of its rule, the target and that it grows; the clock waits
// under it until a tap puts it away, and it is not shown again, in this process or the next.
TEST_F(TimerModeTest, TheFirstGameTellsItsRuleOnceAndItsClockWaitsUnderTheCard) {
    struct Case {
        int count;          // games won before (a store from before the card, say)
        const char* words;  // the card's line
        const char* clock;  // the clock under it
    };
    for (const Case& c : {Case{0, "Earn 100 before the clock runs out. The target grows as you win.", "00:55"},
                          Case{5, "Earn 110 before the clock runs out. The target grows as you win.", "01:00"}}) {
        SCOPED_TRACE(c.count);
        rt_.reset();
        std::filesystem::remove_all(writableDir());  // a fresh install
        restart();
        ASSERT_TRUE(launch());
        engine::store().setIntegerForKey(kTimerModeCount, c.count);
        TimerModeCount = c.count;
        isIphone = true;
        runScene(TimerModeScene::createScene());
        k = runningLayer<TimerModeScene>();
        ASSERT_NE(k, nullptr);
        const engine::Node* card = runningScene()->getChildByName("DayStartCard");
        ASSERT_NE(card, nullptr) << "the first game opened without its rule";
        const auto* words = dynamic_cast<const engine::Label*>(card->getChildByName("words"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->getString(), c.words);
        step(3);
        EXPECT_EQ(shown(), c.clock) << "the clock ran under the card";
        tap({512, 384});
        EXPECT_EQ(runningScene()->getChildByName("DayStartCard"), nullptr);
        EXPECT_TRUE(engine::store().getBoolForKey(kTimeAttackRuleSeen));
        step(2);
        EXPECT_NE(shown(), c.clock) << "the clock did not start with the card gone";

        runScene(TimerModeScene::createScene());  // the next game (a retry)
        EXPECT_EQ(runningScene()->getChildByName("DayStartCard"), nullptr) << "shown twice";
        restart();
        ASSERT_TRUE(launch());
        runScene(TimerModeScene::createScene());  // and after a relaunch
        EXPECT_EQ(runningScene()->getChildByName("DayStartCard"), nullptr) << "shown again after a relaunch";
    }
}

// The count of games won reads at a glance on the menu board: in a 960 x 720 window its capitals
// stand at least 12 pixels tall (as the calendar's captions do), chalk on the board.
TEST_F(TimerModeTest, TheGamesWonCountIsReadableInA960By720Window) {
    width = 960;
    height = 720;
    restart();
    ASSERT_TRUE(launch());
    k = openTimer();
    step(0.5);
    const std::string png = (dir_ / "board.png").string();
    std::string error;
    ASSERT_TRUE(rt_->saveScreenshot(png, &error)) << error;
    const enginetest::Picture frame = enginetest::loadPng(png);
    ASSERT_EQ(frame.width, 960);
    const engine::Rect box = engine::worldBox(k->gamesWonLabel);
    const float s = 720.0f / 768.0f;
    // The word GAMES: the label's left part, clear of the board's chalk lines further right.
    const int x0 = int(box.minX() * s), x1 = int((box.minX() + box.size.width * 0.35f) * s);
    const int top = 720 - int(box.maxY() * s) - 2, bottom = 720 - int(box.minY() * s) + 2;
    int first = -1, last = -1;
    for (int y = std::max(0, top); y < std::min(720, bottom); ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = frame.at(x, y);
            if (p.r > 190 && p.g > 190 && p.b > 160) {  // chalk, on the dark green board
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    ASSERT_GE(first, 0) << "no chalk where the count is";
    EXPECT_GE(last - first + 1, 12) << "the capitals are " << last - first + 1 << " pixels tall";
}

}  // namespace
}  // namespace gametest
