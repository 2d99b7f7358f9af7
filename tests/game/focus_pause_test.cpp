// A desktop window that loses the keyboard focus (the player clicks another window) pauses a
// kitchen or the creator, as the pause button would: the player comes back to the pause
// overlay and a clock that stood still, never to a day that went on unseen.
#include "app/StoredKeys.h"
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "engine/progress.h"
#include "kitchen_fixture.h"
#include "menus/LavelScreen.h"
#include "menus/PauseScene.h"
#include "menus_helpers.h"

namespace {

using gametest::KitchenTest;

class FocusPause : public KitchenTest {
protected:
    void loseFocus() {
        rt_->injectFocusLost();
        frames(1);
    }
    static PauseScene* overlayOn(engine::Node* layer) {
        for (engine::Node* child : layer->getChildren())
            if (auto* overlay = dynamic_cast<PauseScene*>(child)) return overlay;
        return nullptr;
    }
    static int overlaysOn(engine::Node* layer) {
        int n = 0;
        for (engine::Node* child : layer->getChildren()) n += dynamic_cast<PauseScene*>(child) != nullptr;
        return n;
    }
};

TEST_F(FocusPause, AKitchenThatLosesTheFocusIsPausedWithItsClockAndCustomer) {
    CareerModeScene* k = openCareer(12);
    step(2.0);
    const kitchen::ClockDigits before = k->clockDigits;
    loseFocus();
    ASSERT_NE(overlayOn(k), nullptr) << "no pause overlay after the focus went";
    EXPECT_TRUE(IsPauseScene);
    EXPECT_TRUE(k->isPaused());
    const engine::ProgressBar* bar = k->patienceBar;
    ASSERT_NE(bar, nullptr);
    const float patience = bar->getPercentage();

    step(20.0);  // the player is away for twenty seconds
    EXPECT_EQ(k->clockDigits, before) << "the shift clock ran while nobody was looking";
    EXPECT_FLOAT_EQ(bar->getPercentage(), patience) << "the customer's patience ran out unseen";

    // Losing it again while paused opens nothing more.
    loseFocus();
    EXPECT_EQ(overlaysOn(k), 1);
}

TEST_F(FocusPause, TheTimeAttackKitchenAndTheCreatorPauseToo) {
    TimerModeScene* k = openTimer();
    step(1.0);
    loseFocus();
    EXPECT_NE(overlayOn(k), nullptr);

    IsPauseScene = false;
    runScene(BurgerCreatorModeScene::createScene());
    step(1.0);
    auto* creator = runningLayer<BurgerCreatorModeScene>();
    ASSERT_NE(creator, nullptr);
    loseFocus();
    EXPECT_NE(overlayOn(creator), nullptr);
    EXPECT_TRUE(creator->isPaused());
}

TEST_F(FocusPause, AKitchenFadingInIsPausedBeforeThePlayerComesBack) {
    isIphone = true;
    I5Width = 44.0f;
    runScene(LavelScreen::createScene());
    engine::store().setBoolForKey(kTimeAttackRuleSeen, true);  // no rule card: the game starts at once
    engine::director().replaceScene(TimerModeScene::createScene(), engine::Transition::fade(0.5f));
    frames(3);  // the fade has begun; mode selection is still on screen
    loseFocus();
    step(1.0);
    auto* k = runningLayer<TimerModeScene>();
    ASSERT_NE(k, nullptr);
    EXPECT_NE(overlayOn(k), nullptr) << "the kitchen that faded in started its clock unseen";
}

TEST_F(FocusPause, MenusGoOnAndAnEndedDayIsNotPaused) {
    isIphone = true;
    I5Width = 44.0f;
    runScene(LavelScreen::createScene());
    loseFocus();
    EXPECT_FALSE(IsPauseScene) << "mode selection has nothing to pause";

    // At 00:00 the day ends whatever happens: the focus going does not hold it.
    CareerModeScene* k = openCareer(1);
    k->clockDigits = {0, 0, 0, 1};
    step(1.0);
    ASSERT_EQ(k->clockDigits, (kitchen::ClockDigits{0, 0, 0, 0}));
    loseFocus();
    EXPECT_EQ(overlayOn(k), nullptr);
    step(1.0);
    EXPECT_NE(runningLayer<GameOverScene>(), nullptr) << "the day did not end";
}

// The player presses resume and leaves at once (another window takes the focus, or Escape is
// pressed again) while the overlay is still on its way out: the kitchen must stay paused, not
// run on unseen behind an overlay that closes by itself. Each case leaves at a moment of the
// 0.5 s between the press and the overlay's end: before the layer resumes (0.3 s) and while
// the overlay shrinks away after it.
struct LeaveAfterResume {
    const char* name;
    double after;   // seconds after the resume press
    bool escape;    // Escape instead of the focus going
};

class FocusPauseAfterResume : public FocusPause, public ::testing::WithParamInterface<LeaveAfterResume> {};

TEST_P(FocusPauseAfterResume, TheKitchenStaysPaused) {
    const LeaveAfterResume& c = GetParam();
    CareerModeScene* k = openCareer(12);
    step(2.0);
    loseFocus();
    PauseScene* overlay = overlayOn(k);
    ASSERT_NE(overlay, nullptr);
    step(1.0);
    tap(menustest::CentreOf(menustest::FindItem(overlay, "btn_resume.png")));
    ASSERT_FALSE(IsPauseScene) << "the resume press did not act";
    step(c.after);
    if (c.escape) {
        rt_->injectKey(engine::Key::Escape);
        frames(1);
    } else {
        loseFocus();
    }
    step(0.5);  // whatever was on its way out is gone now
    const kitchen::ClockDigits held = k->clockDigits;
    step(20.0);
    EXPECT_EQ(k->clockDigits, held) << "the day ran on while the player was away";
    EXPECT_TRUE(k->isPaused());
    EXPECT_TRUE(IsPauseScene);
    EXPECT_EQ(overlaysOn(k), 1) << "one overlay, still open";
    PauseScene* open = overlayOn(k);
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(open->getScaleY(), 1.0f) << "the overlay shown is shrunk away";

    // And resume works from it as ever.
    tap(menustest::CentreOf(menustest::FindItem(open, "btn_resume.png")));
    step(1.0);
    EXPECT_EQ(overlaysOn(k), 0);
    EXPECT_FALSE(k->isPaused());
    const kitchen::ClockDigits resumed = k->clockDigits;
    step(2.0);
    EXPECT_NE(k->clockDigits, resumed) << "the clock did not run again after resume";
}

INSTANTIATE_TEST_SUITE_P(Moments, FocusPauseAfterResume,
                         ::testing::Values(LeaveAfterResume{"FocusAtOnce", 0.0, false},
                                           LeaveAfterResume{"FocusMidway", 0.15, false},
                                           LeaveAfterResume{"FocusJustBeforeTheLayerRuns", 0.27, false},
                                           LeaveAfterResume{"FocusWhileItShrinks", 0.4, false},
                                           LeaveAfterResume{"EscapeAtOnce", 0.0, true},
                                           LeaveAfterResume{"EscapeJustBeforeTheLayerRuns", 0.27, true},
                                           LeaveAfterResume{"EscapeWhileItShrinks", 0.4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusPause, TheCreatorStaysPausedWhenTheFocusGoesAfterResume) {
    runScene(BurgerCreatorModeScene::createScene());
    step(1.0);
    auto* creator = runningLayer<BurgerCreatorModeScene>();
    ASSERT_NE(creator, nullptr);
    loseFocus();
    PauseScene* overlay = overlayOn(creator);
    ASSERT_NE(overlay, nullptr);
    step(1.0);
    tap(menustest::CentreOf(menustest::FindItem(overlay, "btn_resume.png")));
    step(0.1);
    loseFocus();
    step(5.0);
    EXPECT_TRUE(creator->isPaused());
    EXPECT_TRUE(IsPauseScene);
    EXPECT_EQ(overlaysOn(creator), 1);
}

}  // namespace
