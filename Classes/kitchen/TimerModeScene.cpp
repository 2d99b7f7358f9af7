// The time-attack kitchen; the shared kitchen is Kitchen.cpp.
#include "kitchen/TimerModeScene.h"

#include <string>

#include "app/Globals.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "kitchen/DayStartCard.h"

using namespace engine;
using namespace kitchen;

TimerModeScene::TimerModeScene()
    : Kitchen({arr, &Which, WhichButtonTap},
              {.nextOrderDelay = 0.7f, .gameoverDelay = 0.1f, .topBunCountBeforeSound = true}) {}

TimerModeScene::~TimerModeScene() = default;

TimerModeScene* TimerModeScene::create() { return Initialised(new TimerModeScene()); }

Scene* TimerModeScene::createScene() { return SceneHolding(create()); }

engine::Scene* links::TimeAttack() { return TimerModeScene::createScene(); }

void TimerModeScene::SetUpRun() {
    log("TimerModeCount :%d", TimerModeCount);
    log("TimerModeCountXX :%d", store().getIntegerForKey(kTimerModeCount));
    // The target follows the games won and nothing else: a retry, a relaunch or a career day
    // in between leaves it where the count puts it.
    TotalTaskMoney = TimeAttackTarget(TimerModeCount);
    clockDigits = ClockPresetFor(TotalTaskMoney, ClockTable::TimeAttack);
    ResetRun(2);
}

bool TimerModeScene::init() {
    if (!Kitchen::init()) return false;
    // In chalk on the menu board, under its pictures: what the target grows with.
    // Its capitals stand 12 pixels tall in a 960 x 720 window.
    gamesWonLabel = Label::createWithTTF("GAMES WON: " + std::to_string(TimerModeCount), "MyriadPro-Regular.ttf", 21);
    gamesWonLabel->setColor({245, 242, 225});
    gamesWonLabel->setPosition(512, 512.0f);  // under the board's chalk lines
    addChild(gamesWonLabel, 3);
    return true;
}

void TimerModeScene::onEnter() {
    Kitchen::onEnter();
    if (cardLooked_) return;
    cardLooked_ = true;
    // The first game tells its rule before the clock starts; the kitchen waits under the card.
    heldForCards = ShowTimeAttackRuleCard(this, [this] { heldForCards = false; });
}

int TimerModeScene::targetShown() const { return TotalTaskMoney; }

int TimerModeScene::drawOrderKind() { return random(1, 3); }

// Entries 1..r - 1 of the pool are shuffled; entry 10 (filling 11) never moves, so it is never
// ordered.
int TimerModeScene::drawShuffleSpan(int kind) {
    const int r = kind == kBurgerOnly ? random(1, 10) : static_cast<int>(randomU32() % 10) + 1;
    return r - 1;
}

int TimerModeScene::drawSide() { return random(catalogue::kFirstSide, catalogue::kLastSide); }

void TimerModeScene::StoreDayEnd() {
    TotalGetMoney = SCORE;
    if (SCORE >= TotalTaskMoney) {
        TimerModeCount = SaturatedInt(TimerModeCount + 1LL);  // a count at its top stays there
        store().setIntegerForKey(kTimerModeCount, TimerModeCount);
        store().flush();
    }
}

void TimerModeScene::GameoverCall(float) { LeaveForResults(); }
