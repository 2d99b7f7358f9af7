// The results screen through its real buttons: outcome, values, the career advance on a
// success, and where each button leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "career/CareerAdvance.h"
#include "career/GameOverScene.h"
#include "engine/inspect.h"
#include "game_fixture.h"

namespace {

using engine::Vec2;
using Position = std::array<int, 3>;  // month, date, day of the year

Position careerPosition() { return {WhichMonth, WhichDate, WhichDay}; }

class ResultsScreenTest : public gametest::GameTest {
protected:
    // The screen with its buttons in: built, shown, and their entrance over.
    GameOverScene* open() {
        runScene(GameOverScene::createScene());
        step(GameOverScene::kEntrance + 0.05);
        GameOverScene* layer = runningLayer<GameOverScene>();
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    engine::Menu* menu(GameOverScene* layer) const {
        for (engine::Node* n : layer->getChildren())
            if (auto* m = dynamic_cast<engine::Menu*>(n)) return m;
        return nullptr;
    }
    engine::MenuItemImage* button(GameOverScene* layer, int tag) const {
        return dynamic_cast<engine::MenuItemImage*>(menu(layer)->getChildByTag(tag));
    }
    Vec2 centreOf(const engine::Node* n) const { return engine::worldBox(n).centre(); }
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("effect")) out.push_back(e["file"]);
        return out;
    }
    std::vector<std::string> sceneChanges() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("scene"))
            out.push_back(e["name"].get<std::string>() + "/" + e["transition"].get<std::string>());
        return out;
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // Store writes of the career position or the day marks (other scenes write their own keys).
    std::vector<std::string> careerWrites() const {
        std::vector<std::string> out;
        for (const auto& s : storeSets()) {
            const std::string key = s["key"];
            if (key.rfind("Which", 0) == 0 || key.rfind("DateFill", 0) == 0 || key.rfind("TapDateData", 0) == 0)
                out.push_back(key);
        }
        return out;
    }
    void storePosition(int month, int date, int day) {
        engine::store().setIntegerForKey("WhichMonth", month);
        engine::store().setIntegerForKey("WhichDate", date);
        engine::store().setIntegerForKey("WhichDay", day);
    }
    // A career day on the career's own date that ended with `score`: the kitchen's end of day
    // (the record and, when won, the advance) has run, as it does before its results open.
    void playedCareerDay(int month, int date, int day, int score, int target) {
        WhichGames = 1;
        WhichMonth = month;
        WhichDate = date;
        WhichDay = day;
        SCORE = TotalGetMoney = score;
        TotalTaskMoney = target;
        if (storePosition(month, date, day); lagBehind) engine::store().setIntegerForKey("WhichMonth", month - 1);
        StoreCareerDay();
    }
    bool lagBehind = false;  // the stored month lags behind the stored date (older builds)
};

TEST_F(ResultsScreenTest, ScoreEqualToTargetIsASuccessWithItsValuesShown) {
    playedCareerDay(2, 3, 34, 110, 110);
    TotalMixburgerDrink = 11;
    TotalBurger = 12;
    TotalPopkon = 13;
    TotalDrink = 14;
    TotalIceCream = 15;
    TotalMoney = 17;
    TotalCoin = 18;
    clearEvents();
    GameOverScene* layer = open();

    std::vector<std::string> host;
    for (const auto& c : hostCalls()) host.push_back(c["method"]);
    EXPECT_EQ(host, (std::vector<std::string>{"AllowFullScreen", "loadAdmobFullScreen", "moveBannerAdAtBottom"}));
    EXPECT_EQ(effects(), std::vector<std::string>{"success.mp3"});
    EXPECT_NE(layer->getChildByTag(0), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(layer->getChildByTag(0))->getTextureFile(), "bg_good_job.png");
    EXPECT_EQ(button(layer, GameOverScene::kNextOrRetryTag)->getShownFile(), "pass_btn_next.png");

    // Each value sits right of its sign, in the order: served, burgers, popcorn, drinks, ice
    // creams, target, money, coins, earned.
    std::vector<std::string> texts;
    int i = 0;
    for (engine::Node* n : layer->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(n);
        if (!label) continue;
        EXPECT_TRUE(label->isBitmapFont());
        const engine::Node* sign = layer->getChildByTag(++i);
        ASSERT_NE(sign, nullptr);
        EXPECT_FLOAT_EQ(label->getPositionY(), sign->getPositionY()) << i;
        EXPECT_GT(engine::worldBox(label).minX(), engine::worldBox(sign).minX()) << i;
        texts.push_back(label->getString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"11", "12", "13", "14", "15", "110", "17", "18", "110"}));
}

TEST_F(ResultsScreenTest, FailedCareerDayRetriesTheSameDateAndStoresNothing) {
    playedCareerDay(2, 10, 41, 99, 110);
    GameOverScene* layer = open();
    EXPECT_EQ(effects(), std::vector<std::string>{"fail.mp3"});
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(layer->getChildByTag(0))->getTextureFile(), "bg_try_again.png");
    engine::MenuItemImage* retry = button(layer, GameOverScene::kNextOrRetryTag);
    EXPECT_EQ(retry->getShownFile(), "fail_btn_retry.png");

    clearEvents();
    tap(centreOf(retry));
    EXPECT_TRUE(careerWrites().empty());
    EXPECT_EQ(linesStartingWith("GO RESTART"),
              (std::vector<std::string>{"GO RESTART MONTH :2", "GO RESTART DATE :10", "GO RESTART DAY :41"}));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"CareerModeScene/fade"});
    EXPECT_EQ(eventsOfKind("scene").front()["duration"], 0.5);
}

// The advance is stored with the day's end, before the screen is built; the buttons only lead
// on, so that pressing next twice in one frame still advances the career once.
TEST_F(ResultsScreenTest, CareerSuccessAdvancesBeforeTheScreenAndNextOnlyLeadsOn) {
    clearEvents();
    playedCareerDay(5, 31, 155, 140, 140);
    EXPECT_EQ(careerWrites(), (std::vector<std::string>{"WhichMonth", "WhichDate", "WhichDay", "WhichDay", "WhichMonth",
                                                        "WhichDate", "DateFill_6_1", "TapDateData_6_0"}))
        << "the career standing on May 31, then the advance";
    clearEvents();
    GameOverScene* layer = open();
    EXPECT_TRUE(careerWrites().empty()) << "the screen itself stores nothing";
    EXPECT_EQ(careerPosition(), (Position{6, 1, 156}));
    EXPECT_EQ(engine::store().getIntegerForKey("WhichMonth"), 6);
    EXPECT_EQ(engine::store().getIntegerForKey("WhichDate"), 1);
    EXPECT_EQ(engine::store().getIntegerForKey("WhichDay"), 156);
    EXPECT_TRUE(engine::store().getBoolForKey("DateFill_6_1"));

    const Vec2 next = centreOf(button(layer, GameOverScene::kNextOrRetryTag));
    clearEvents();
    // Two whole presses delivered in the same frame, before the scene change can take over.
    for (int i = 0; i < 2; ++i) {
        rt_->injectTouch(engine::TouchPhase::Began, next);
        rt_->injectTouch(engine::TouchPhase::Ended, next);
    }
    frames(1);

    std::vector<std::string> effectsPlayed = effects();
    EXPECT_EQ(std::count(effectsPlayed.begin(), effectsPlayed.end(), "btn.mp3"), 1);
    EXPECT_EQ(careerPosition(), (Position{6, 1, 156}));
    EXPECT_EQ(linesStartingWith("GO RESTART"),
              (std::vector<std::string>{"GO RESTART MONTH :6", "GO RESTART DATE :1", "GO RESTART DAY :156"}));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"CareerModeScene/fade"});
    EXPECT_TRUE(careerWrites().empty()) << careerWrites().front();
}

TEST_F(ResultsScreenTest, HomeAfterACareerSuccessLeadsHomeFromTheAdvancedPosition) {
    lagBehind = true;
    playedCareerDay(3, 6, 68, 150, 100);
    GameOverScene* layer = open();
    clearEvents();
    tap(centreOf(button(layer, GameOverScene::kHomeTag)));
    EXPECT_EQ(linesStartingWith("GO HOME"),
              (std::vector<std::string>{"GO HOME MONTH :3", "GO HOME DATE :8", "GO HOME DAY :70"}));
    EXPECT_TRUE(engine::store().getBoolForKey("DateFill_3_8"));
    EXPECT_TRUE(careerWrites().empty());
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"LavelScreen/fade"});
    std::vector<std::string> host;
    for (const auto& c : hostCalls()) host.push_back(c["method"]);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host.front(), "hideBannerAd");
}

TEST_F(ResultsScreenTest, FailedCareerDayHomeChangesNothing) {
    playedCareerDay(4, 2, 95, 10, 100);
    GameOverScene* layer = open();
    clearEvents();
    tap(centreOf(button(layer, GameOverScene::kHomeTag)));
    EXPECT_TRUE(careerWrites().empty());
    EXPECT_EQ(careerPosition(), (Position{4, 2, 95}));
    EXPECT_EQ(linesStartingWith("GO HOME"),
              (std::vector<std::string>{"GO HOME MONTH :4", "GO HOME DATE :2", "GO HOME DAY :95"}));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"LavelScreen/fade"});
}

class ResultsTimeAttackTest : public ResultsScreenTest, public ::testing::WithParamInterface<int> {};

// Won or lost, a time-attack game moves no career key and the second button starts a new one.
TEST_P(ResultsTimeAttackTest, SecondButtonStartsANewTimeAttackGame) {
    WhichGames = 2;
    WhichMonth = 1, WhichDate = 5, WhichDay = 5;
    TotalTaskMoney = 200;
    SCORE = TotalGetMoney = GetParam();
    GameOverScene* layer = open();
    clearEvents();
    tap(centreOf(button(layer, GameOverScene::kNextOrRetryTag)));
    EXPECT_TRUE(careerWrites().empty());
    EXPECT_EQ(careerPosition(), (Position{1, 5, 5}));
    EXPECT_TRUE(linesStartingWith("GO RESTART").empty());
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"TimerModeScene/fade"});
}

INSTANTIATE_TEST_SUITE_P(WonAndLost, ResultsTimeAttackTest, ::testing::Values(250, 199));

TEST_F(ResultsScreenTest, WideScreenKeepsHomeOnScreenAndLogsTouchesInLayerSpace) {
    isIphone = true;
    I5Width = 44.0f;
    GameOverScene* layer = open();
    const engine::Rect home = engine::worldBox(button(layer, GameOverScene::kHomeTag));
    EXPECT_GT(home.minX(), 0.0f);
    EXPECT_LT(home.maxX(), 1024.0f);
    clearEvents();
    tap({100, 100});  // left of centre: the 0.85 squeeze puts it further out in the layer
    EXPECT_EQ(linesStartingWith("Vec2("), std::vector<std::string>{"Vec2(27,100)"});
}

}  // namespace
