// A desktop window that loses the keyboard focus (the player clicks another window) pauses a
// kitchen or the creator, as the pause button would: the player comes back to the pause
// overlay and a clock that stood still, never to a day that went on unseen.
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "engine/progress.h"
#include "kitchen_fixture.h"
#include "menus/LavelScreen.h"
#include "menus/PauseScene.h"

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

}  // namespace
