// CareerModeScene — the kitchen of a career day. The shared kitchen (Kitchen.h) plus what the
// career adds: the day's target and clock from the date, buttons unlocked by the career day,
// orders that grow with the day, a 15-second patience bar per order, and the day's record
// stored when the clock runs out.
#pragma once

#include "engine/progress.h"
#include "kitchen/Kitchen.h"

class CareerModeScene : public Kitchen {
public:
    static engine::Scene* createScene();  // a new scene holding one CareerModeScene, or null
    static CareerModeScene* create();     // the built layer, or null
    const char* typeName() const override { return "CareerModeScene"; }
    ~CareerModeScene() override;

    engine::ProgressBar* patienceBar = nullptr;  // the current order's patience

    void Progressbar(float dt);                  // every 0.47 s: an emptied bar drops the order
    void GameoverCall(float dt) override;        // the results of the day stored at 00:00
    void StoreDayEnd() override;                 // the day's record and the advance it earns
    void onEnter() override;                     // the day's cards, if any, before its clock

protected:
    CareerModeScene();
    void SetUpRun() override;
    bool isButtonUsable(int index) const override;
    int targetShown() const override;
    const char* orderPanelImage() const override { return "game_timer_bar_bg.png"; }
    void AddPatienceBar() override;
    void SchedulePatienceCheck() override;
    int drawOrderKind() override;
    int drawShuffleSpan(int kind) override;
    int drawSide() override;
    float patienceLeft() const override;
    void RestartPatience(bool running) override;
    engine::Node* patienceNode() override;
    void BeforePause() override;

private:
    bool cardsLooked_ = false;                   // the day's cards were looked for (once, on the first entry)
};
