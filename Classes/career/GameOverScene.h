// GameOverScene — the results screen after a career day or a time-attack game. It judges the
// game (SCORE against TotalTaskMoney; equal is a success), shows the nine tallies as the
// kitchen left them, and offers home and next (success) or retry (failure). A successful career
// day has advanced and stored the career position before the screen is built, with the day's
// record (CareerAdvance.h); the buttons only lead on. Next after a won December 31, or after a
// won replay of an earlier date, leads to the calendar.
#pragma once

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"

class GameOverScene : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one GameOverScene, or null
    const char* typeName() const override { return "GameOverScene"; }

    bool init() override;
    void onEnterTransitionDidFinish() override;  // the fade is over: the buttons' entrance
    void buttonAction(engine::MenuItem* sender);  // tag 0 home, tag 1 next or retry

    // The buttons come in once the screen has faded in and take no tap nor key pressed until they
    // are in: a player still tapping the kitchen as 00:00 passed presses nothing unseen. Seconds
    // after the fade's end.
    static constexpr float kEntranceDelay = 0.4f;
    static constexpr float kEntrance = 1.0f;

    // Button tags.
    static constexpr int kHomeTag = 0;
    static constexpr int kNextOrRetryTag = 1;

    static constexpr int kValueCount = 9;

protected:
    GameOverScene() = default;

private:
    static bool isSuccess();  // SCORE >= TotalTaskMoney

    engine::Menu* menu = nullptr;                      // enabled by the entrance's end, disabled by the first press
    engine::MenuItemImage* homeButton = nullptr;       // tag 0
    engine::MenuItemImage* nextOrRetryButton = nullptr;  // tag 1
    engine::Label* valueLabels[kValueCount] = {};      // the tallies, in the order of the value table
    engine::Sprite* signIcons[kValueCount] = {};       // tags 1..9
    bool entered = false;                              // the entrance has begun
    double buttonsInAt = 1e300;                        // game time the entrance ended (keys pressed before do nothing)
    bool toCalendar = false;                           // a won day that reached no new date: next opens the calendar
};
