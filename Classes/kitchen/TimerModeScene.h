// TimerModeScene — the time-attack kitchen: the shared kitchen (Kitchen.h) with every button
// usable, orders drawn without regard to any day, no patience bar (every order pays the top
// rate), and a target and clock that grow with the number of time-attack games won, which the
// kitchen shows the player on its menu board.
#pragma once

#include "kitchen/Kitchen.h"

class TimerModeScene : public Kitchen {
public:
    static engine::Scene* createScene();  // a new scene holding one TimerModeScene, or null
    static TimerModeScene* create();      // the built layer, or null
    const char* typeName() const override { return "TimerModeScene"; }
    ~TimerModeScene() override;

    void GameoverCall(float dt) override;  // the results of the game stored at 00:00
    void StoreDayEnd() override;           // a won game raises and stores TimerModeCount
    bool init() override;                  // the kitchen, and the games won on its menu board
    void onEnter() override;               // the first game's rule card, before its clock

    engine::Label* gamesWonLabel = nullptr;  // "GAMES WON: %d", TimerModeCount

protected:
    TimerModeScene();
    void SetUpRun() override;
    bool isButtonUsable(int) const override { return true; }
    int targetShown() const override;
    const char* orderPanelImage() const override { return "game_timer_bar_bg_timeattact.png"; }
    int drawOrderKind() override;
    int drawShuffleSpan(int kind) override;
    int drawSide() override;
    float patienceLeft() const override { return kitchen::kFullPatience; }

private:
    bool cardLooked_ = false;              // the rule card was looked for (once, on the first entry)
};
