// The pause overlay over a game layer: what opening freezes and asks of the host, the resume
// timeline (0.3 s, then 0.2 s of shrinking), retry and home by mode, the menu that only the
// first press may use, and the buttons' own wobble pauses.
//
// The paused layer here is a small game layer of the tests' own: it counts its ticks, its own
// action and the touches it hears, and opens the overlay from its pause button the way the
// kitchens and the creator do.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/menu.h"
#include "game_fixture.h"
#include "menus/PauseScene.h"
#include "menus_helpers.h"

using nlohmann::json;
using menustest::CentreOf;
using menustest::FindItem;

namespace {

class ProbeGameLayer : public engine::Layer {
public:
    static ProbeGameLayer* create() {
        auto* layer = new ProbeGameLayer();
        layer->init();
        return layer;
    }
    const char* typeName() const override { return "ProbeGameLayer"; }
    bool init() override {
        pauseButton = engine::Sprite::create("game_btn_pause.png");
        pauseButton->setPosition(72, 698);
        addChild(pauseButton, 12);
        schedule("Tick", [this](float) { ++ticks; }, 0.1f);
        engine::TouchListener l;
        l.onTouchBegan = [this](const engine::Touch& t) {
            ++touchesHeard;
            if (IsPauseScene) return true;
            if (pauseButton->getBoundingBox().containsPoint(convertToNodeSpace(t.getLocation())))
                links::OpenPauseOverlay(this, pauseButton);
            return true;
        };
        engine::touches().addListener(std::move(l), this);
        return true;
    }
    PauseScene* overlay() const {
        for (engine::Node* n : getChildren())
            if (auto* p = dynamic_cast<PauseScene*>(n)) return p;
        return nullptr;
    }
    engine::Sprite* pauseButton = nullptr;
    int ticks = 0;
    int touchesHeard = 0;

private:
    ProbeGameLayer() = default;
};

class PauseOverlayTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        engine::Scene* scene = engine::Scene::create();
        game = ProbeGameLayer::create();
        scene->addChild(game);
        runScene(scene);
        step(0.5);
    }
    // Opens the overlay from the game layer's pause button; the overlay has just been built.
    PauseScene* openPause() {
        tap(CentreOf(game->pauseButton));
        return game->overlay();
    }
    engine::Vec2 button(const std::string& picture) {
        engine::MenuItemImage* b = FindItem(game, picture);
        EXPECT_NE(b, nullptr) << "no button shows " << picture;
        return b ? CentreOf(b) : engine::Vec2{};
    }
    int count(const std::string& kind, const std::string& field, const std::string& value) const {
        const auto all = eventsOfKind(kind);
        return int(std::count_if(all.begin(), all.end(), [&](const json& e) { return e[field] == value; }));
    }
    ProbeGameLayer* game = nullptr;
};

TEST_F(PauseOverlayTest, OpeningFreezesTheLayerBelowAndAsksTheHostOnce) {
    WhichDate = 5;
    clearEvents();
    PauseScene* overlay = openPause();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);
    EXPECT_TRUE(game->isPaused());
    EXPECT_TRUE(IsPauseScene);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1);
    std::vector<std::string> methods;
    for (const json& e : hostCalls()) methods.push_back(e["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"AllowFullScreen", "loadAdmobFullScreen", "moveBannerAdAtBottom"}));
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PauseScene11 date :5"), lines.end());

    // The pause button pulses (it is a child, so it keeps running) while the layer stands still.
    step(0.15);
    EXPECT_LT(game->pauseButton->getScale(), 0.95f);
    const int ticks = game->ticks;
    const int heard = game->touchesHeard;
    tap({512, 600});   // on the pause panel, off the buttons
    tap({100, 100});   // off the panel
    tap(CentreOf(game->pauseButton));  // the pause button again
    step(2.0);
    EXPECT_EQ(game->ticks, ticks);
    EXPECT_EQ(game->touchesHeard, heard);
    EXPECT_EQ(game->overlay(), overlay);
    EXPECT_EQ(count("host", "method", "loadAdmobFullScreen"), 1);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1);
    // The overlay claims the touches it hears and logs where they end, in its own space.
    const auto after = logLines();
    EXPECT_NE(std::find(after.begin(), after.end(), "Vec2(100,100)"), after.end());
}

TEST_F(PauseOverlayTest, ResumeWaitsAThirdOfASecondThenRunsTheLayerWhileTheOverlayShrinksAway) {
    PauseScene* overlay = openPause();
    ASSERT_NE(overlay, nullptr);
    step(1.0);
    clearEvents();
    tap(button("btn_resume.png"));  // the callback runs on the second frame of the tap
    EXPECT_FALSE(IsPauseScene);
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 1);
    const int ticks = game->ticks;

    step(0.25);
    EXPECT_TRUE(game->isPaused());
    EXPECT_EQ(game->ticks, ticks);
    EXPECT_EQ(game->overlay(), overlay);
    EXPECT_FLOAT_EQ(overlay->getScaleY(), 1.0f);

    step(0.1);  // 0.35 s: RemoveClass has run
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 2);
    ASSERT_EQ(game->overlay(), overlay);
    EXPECT_LT(overlay->getScaleY(), 1.0f);
    EXPECT_GT(overlay->getScaleY(), 0.0f);

    step(0.2);  // 0.55 s: Deleteclass has removed it
    EXPECT_EQ(game->overlay(), nullptr);
    EXPECT_GT(game->ticks, ticks);
    const int heard = game->touchesHeard;
    tap({512, 600});
    EXPECT_EQ(game->touchesHeard, heard + 1);
    EXPECT_EQ(eventsOfKind("scene").size(), 0u);

    // Every opening asks for its own full-screen ad and moves the banner down again.
    clearEvents();
    ASSERT_NE(openPause(), nullptr);
    EXPECT_EQ(count("host", "method", "loadAdmobFullScreen"), 1);
    EXPECT_EQ(count("host", "method", "moveBannerAdAtBottom"), 1);
    EXPECT_TRUE(game->isPaused());
}

struct LeaveCase {
    const char* name;
    const char* picture;
    int whichGames;
    const char* scene;
};

class PauseLeaveTest : public PauseOverlayTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseLeaveTest, RetryRebuildsTheModeAndHomeGoesToModeSelectionThroughAHalfSecondFade) {
    const LeaveCase& c = GetParam();
    ASSERT_NE(openPause(), nullptr);
    WhichGames = c.whichGames;
    step(1.0);
    clearEvents();
    tap(button(c.picture));

    EXPECT_FALSE(IsPauseScene);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1);
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 1 + (c.scene == std::string("LavelScreen") ? 0 : 1))
        << "the overlay's own, plus the one a new kitchen or creator makes when built";
    const auto scenes = eventsOfKind("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], c.scene);
    EXPECT_EQ(scenes[0]["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);
    EXPECT_TRUE(game->isPaused()) << "the game layer stays paused until its scene is dropped";

    step(0.55);
    ASSERT_NE(runningScene(), nullptr);
    ASSERT_FALSE(runningScene()->getChildren().empty());
    EXPECT_STREQ(runningScene()->getChildren().front()->typeName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseLeaveTest,
                         ::testing::Values(LeaveCase{"RetryCareer", "btn_retry.png", 1, "CareerModeScene"},
                                           LeaveCase{"RetryTimeAttack", "btn_retry.png", 2, "TimerModeScene"},
                                           LeaveCase{"RetryCreator", "btn_retry.png", 3, "BurgerCreatorModeScene"},
                                           LeaveCase{"Home", "btn_home.png", 2, "LavelScreen"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseOverlayTest, OnlyTheFirstPressActs) {
    ASSERT_NE(openPause(), nullptr);
    WhichGames = 2;
    step(1.0);
    clearEvents();
    // Resume, and a tap on home in the same frame: the menu is off after the first.
    menustest::DoubleTapInOneFrame(*rt_, button("btn_resume.png"), button("btn_home.png"));
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 1);
    step(0.1);
    tap(button("btn_retry.png"));
    tap(button("btn_resume.png"));
    step(1.0);
    EXPECT_EQ(eventsOfKind("scene").size(), 0u);
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 2) << "the press, then the closing";
    EXPECT_EQ(game->overlay(), nullptr);
    EXPECT_FALSE(game->isPaused());
}

TEST_F(PauseOverlayTest, ACallWhileTheButtonPulsesOnlyClicks) {
    // The disabled menu already stops a second tap; this is the running-action test alone.
    PauseScene* overlay = openPause();
    ASSERT_NE(overlay, nullptr);
    step(1.0);
    clearEvents();
    engine::MenuItemImage* resume = FindItem(overlay, "btn_resume.png");
    ASSERT_NE(resume, nullptr);
    overlay->buttonAction(resume);
    overlay->buttonAction(resume);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 2);
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 1);
}

TEST_F(PauseOverlayTest, TheThreeButtonsWobbleOutOfStep) {
    PauseScene* overlay = openPause();
    ASSERT_NE(overlay, nullptr);
    std::vector<engine::Node*> buttons;
    for (const char* p : {"btn_retry.png", "btn_resume.png", "btn_home.png"}) buttons.push_back(FindItem(overlay, p));
    menustest::ExpectOwnWobblePauses(menustest::RecordWobbles(*rt_, buttons, 12.5));
}

}  // namespace
