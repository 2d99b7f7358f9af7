// The career kitchen; the shared kitchen is Kitchen.cpp.
#include "kitchen/CareerModeScene.h"

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/Progress.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "career/CareerAdvance.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "kitchen/DayStartCard.h"

using namespace engine;
using namespace kitchen;

CareerModeScene::CareerModeScene()
    : Kitchen({arrFill, &WhichShow, WhichButtonTapShow},
              {.nextOrderDelay = 0.8f, .gameoverDelay = 0.5f, .topBunCountBeforeSound = false}) {}

CareerModeScene::~CareerModeScene() = default;

CareerModeScene* CareerModeScene::create() { return Initialised(new CareerModeScene()); }

Scene* CareerModeScene::createScene() { return SceneHolding(create()); }

engine::Scene* links::CareerKitchen() { return CareerModeScene::createScene(); }

void CareerModeScene::onEnter() {
    Kitchen::onEnter();
    if (cardsLooked_) return;
    cardsLooked_ = true;
    // Before the clock starts (the kitchen fades in under them): how to play on the first day,
    // and what opens today. The kitchen waits, and nothing pauses it, until the last card goes.
    heldForCards = ShowDayStartCards(this, {patienceBar}, WhichDay, [this] { heldForCards = false; });
}

void CareerModeScene::SetUpRun() {
    ResetRun(1);
    log("WhichMonth CareerMode :%d", WhichMonth);
    log("WhichDate CareerMode :%d", WhichDate);
    log("WhichDay CareerMode :%d", WhichDay);
    WhichMonth = MonthFromDay(WhichDay, WhichMonth);
    SetTargetForDate(WhichMonth, WhichDate);  // a rest date keeps the target it had
    clockDigits = ClockPresetFor(TotalTaskMoney, ClockTable::Career);
}

bool CareerModeScene::isButtonUsable(int index) const { return catalogue::usableOnDay(index, WhichDay); }

int CareerModeScene::targetShown() const {
    return store().getIntegerForKey(DayKey(kTotalTaskMoney, WhichMonth, WhichDate), TotalTaskMoney);
}

void CareerModeScene::AddPatienceBar() {
    patienceBar = ProgressBar::create("game_timer_bar.png");
    patienceBar->setMidpoint({0, 0});
    patienceBar->setBarChangeRate({1, 0});
    patienceBar->setPercentage(100);
    patienceBar->setPosition(kPatienceBar.x + shift(), kPatienceBar.y);
    addChild(patienceBar, 10);
    patienceBar->setScale(1.0f);
}

void CareerModeScene::SchedulePatienceCheck() {
    schedule("Progressbar", [this](float dt) { Progressbar(dt); }, 0.47f);
}

void CareerModeScene::RestartPatience(bool running) {
    patienceBar->stopAllActions();
    patienceBar->setPercentage(100);
    if (running) patienceBar->runAction(ProgressTo(kPatienceSeconds, 0));
}

Node* CareerModeScene::patienceNode() { return patienceBar; }

float CareerModeScene::patienceLeft() const { return patienceBar->getPercentage(); }

int CareerModeScene::drawOrderKind() { return WhichDay < 2 ? kBurgerOnly : random(1, 3); }

int CareerModeScene::drawShuffleSpan(int kind) { return CareerShuffleSpan(WhichDay, kind); }

int CareerModeScene::drawSide() {
    return kSideList[static_cast<std::size_t>(random(1, CareerSidesOnDay(WhichDay)) - 1)];
}

void CareerModeScene::BeforePause() {
    WhichDate = DateFromDay(WhichDay, WhichDate);
    log("PauseScene date :%d", WhichDate);
    log("PauseScene Day :%d", WhichDay);
}

// The customer has waited the whole 15 s: the order is dropped without pay and a new one drawn.
// No tap counts from the time-out until the next order is shown; that order starts on an empty
// plate. An order already complete is served, however long it waited.
void CareerModeScene::Progressbar(float) {
    if (!orderOpen || patienceBar->getPercentage() != 0) return;
    orderOpen = false;
    orderActive = false;
    RestartPatience(false);
    fillingsPlaced = 0;
    itemsLeft = 0;
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    bottomBunPlaced = false;
    burgerClosed = false;
    if (Node* plate = getChildByTag(kBasePlateTag)) ClearAway(plate, 0.1f);
    for (int tag = kFirstLayerSlot; tag <= kLastLayerSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) ClearAway(slot, 0.1f);
    for (int tag = kFirstSideSlot; tag <= kLastSideSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) ClearAway(slot, 0.1f);
    if (Node* arrow = guideArrow()) {
        arrow->stopAllActions();
        arrow->setPosition(100000, 100000);
        arrow->removeFromParent();
    }
    Later("RendomNoGenerate", 0.1f, &Kitchen::RendomNoGenerate);
    Later("BurgerCreate", 0.1f, &Kitchen::BurgerCreate);
    Later("DringCreate", 0.1f, &Kitchen::DringCreate);
}

void CareerModeScene::StoreDayEnd() {
    TotalGetMoney = SCORE;
    WhichDate = DateFromDay(WhichDay, WhichDate);
    StoreCareerDay();  // the record and the advance it earns, one commit
}

void CareerModeScene::GameoverCall(float) { LeaveForResults(); }
