// The kitchen shared by the career and time attack; see Kitchen.h.
#include "kitchen/Kitchen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "bridge/NativeInterface.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/textures.h"
#include "kitchen/PlayKeys.h"

using namespace engine;
using namespace kitchen;

namespace {

// Anything longer than 63 characters is cut by snprintf rather than written past the buffer.
std::string Formatted(const char* format, int value) {
    char name[64];
    std::snprintf(name, sizeof name, format, value);
    return name;
}
// Digit 7 gives "game_timer_digital_7.png". Both the preload in init and ShowDigit build their
// names here, so the pictures decoded ahead are the ones the clock later asks for.
std::string DigitPicture(int d) { return Formatted("game_timer_digital_%d.png", d); }
constexpr const char* kClockPicture = "game_timer_digital_clock.png";
void Play(const char* file) { audio().playEffect(file); }

constexpr Color3B kLabelColour{199, 243, 77};
// How many expected-item flags ArmOrder clears, and the upper bound it checks a side against. The
// catalogue's indices, 1 to 18, fit below it.
constexpr int kFlagCount = 25;

}  // namespace

// The side is reached through a pointer in the OrderState, so what it points at must live at least
// as long as the kitchen.
Kitchen::Kitchen(OrderState order, Rules rules) : order_(order), rules_(rules) {}

Kitchen::~Kitchen() = default;

// The wide-screen shift. The order card, its icons and the guide arrow add it to their x while the
// pause button subtracts it, so the two groups move apart towards opposite edges.
float Kitchen::shift() const { return 2.0f * I5Width; }

// Runs a member once after the delay, under a key. The key matters: ServeCompletedOrder cancels a
// waiting serve by the name "TaskComplit", so the strings must stay in step.
void Kitchen::Later(const char* key, float delay, void (Kitchen::*op)(float)) {
    scheduleOnce(key, [this, op](float dt) { (this->*op)(dt); }, delay);
}

// --- build ---

bool Kitchen::init() {
    if (!Layer::init()) return false;
    NativeInterface::IsInPlayArea(true);
    NativeInterface::RemoveAdBannerIfExist();
    RestoreFillingPools();
    // Virtual, and called from init because a call in the constructor would not reach the derived
    // class. It has to come before the building below, which reads what the run decides: the
    // usable buttons, the target, SCORE, trayTag and the clock's digits.
    SetUpRun();

    // The wall, the counter's buttons, panels and objects, the order panel, the clock's digits
    // and the score's font, decoded side by side, so that the fade into the kitchen does not
    // wait for them one by one.
    std::vector<std::string> pictures{counter::kWallPicture, counter::kLowerPanelPicture, counter::kUpperPanelPicture,
                                      counter::kPausePicture, kClockPicture};
    // Starts at 1 because entry 0 of the catalogue is a placeholder with empty picture names.
    for (int i = 1; i <= catalogue::kCount; ++i) {
        pictures.emplace_back(catalogue::at(i).thumbnail);
        pictures.emplace_back(catalogue::at(i).placed);
    }
    for (int d = 0; d <= 9; ++d) pictures.push_back(DigitPicture(d));
    pictures.insert(pictures.end(), counter::pictures().begin(), counter::pictures().end());
    pictures.emplace_back(orderPanelImage());
    pictures.emplace_back("font_gamescene.fnt");
    textures().preload(pictures);
    // The counter's sounds too: decoded at a tap that first plays each, they would hold up that
    // tap's frame (on a phone's browser by several frames' worth).
    for (int i = 1; i <= catalogue::kCount; ++i) audio().preloadEffect(catalogue::at(i).sound);
    for (const char* sound : {"wrong.mp3", "plate_out.mp3", "score.mp3", "timer_out.mp3", "timer_tick.mp3"})
        audio().preloadEffect(sound);

    background = createSprite(this, counter::kWallPicture, {512, 384}, 0, 0);
    BuildButtons();
    lowerPanel = createSprite(this, counter::kLowerPanelPicture, counter::kLowerPanelPosition, -1, 0);
    upperPanel = createSprite(this, counter::kUpperPanelPicture, counter::kUpperPanelPosition, -1, 0);
    pauseButton = createSprite(this, counter::kPausePicture, {counter::kPausePosition.x - shift(), counter::kPausePosition.y}, 12, 0);

    // The same three methods lay the counter again after each serve, then by schedule; their float
    // argument is unused, so 0 will do. platCreate gives the tray the tag in trayTag, which must
    // be set by now.
    platCreate(0);
    BurgerCreate(0);
    DringCreate(0);

    targetLabel = Label::createWithBMFont("font_gamescene.fnt", std::to_string(targetShown()));
    scoreLabel = Label::createWithBMFont("font_gamescene.fnt", std::to_string(SCORE));
    for (auto [label, y] : {std::pair{targetLabel, 38.0f}, std::pair{scoreLabel, 139.0f}}) {
        label->setScale(0.5f);
        label->setPosition(650, y);
        label->setColor(kLabelColour);
        addChild(label, 3);
    }

    BuildClock();
    BuildOrderCard();
    AddPatienceBar();
    // The first order comes last of the build: it fills the icons made by BuildOrderCard and sets
    // the patience made by AddPatienceBar. The patience does not run yet, since shown_ becomes
    // true only in onEnterTransitionDidFinish.
    RendomNoGenerate(0);

    TouchListener listener;
    // A press is decided when the finger goes down. Moving and lifting only update touchPoint, so
    // sliding onto a button does not tap it.
    listener.onTouchBegan = [this](const Touch& t) { return TouchBegan(t); };
    listener.onTouchMoved = [this](const Touch& t) { StoreTouch(t); };
    listener.onTouchEnded = [this](const Touch& t) { StoreTouch(t); };
    listener_ = touches().addListener(std::move(listener), this);

    // Keys end in the same TapButton and RequestPause as touches do, so the checks in Accepts hold
    // for both.
    keyboard::BindPlayKeys(this, ingredientButtons,
                           {[this] { PressPauseButton(); }, [this] { RequestPause(); }, [this](int i) { TapButton(i); }});

    // Each call takes one second off the clock whatever dt says, so the interval has to stay at 1
    // second.
    schedule("update", [this](float dt) { update(dt); }, 1.0f);
    SchedulePatienceCheck();

    // The squeeze applies to every child of the layer. The wall is widened to make up for it: 0.85
    // x 1.2 = 1.02, so it still spans its full width.
    if (isIphone) {
        setScaleX(0.85f);
        background->setScale(1.2f, 1.0f);
    }
    return true;
}

void Kitchen::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Only the first entry starts the waiting; a later one must not refill a patience that is
    // already running down.
    if (shown_) return;
    shown_ = true;
    if (orderOpen) RestartPatience(true);
}

// Puts the score, the tallies TaskComplit adds to and the plate's tags back to their start values,
// so that nothing earned in one run is carried into the next.
void Kitchen::ResetRun(int whichGames) {
    WhichGames = whichGames;
    SCORE = 0;
    fillingsPlaced = 0;
    trayTag = kTrayTag;
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    TotalCoin = TotalGetMoney = TotalIceCream = TotalDrink = TotalPopkon = TotalBurger = TotalMoney =
        TotalMixburgerDrink = 0;
}

void Kitchen::BuildButtons() {
    // Every button starts dimmed; those the run allows are then lit. A dimmed button ignores taps.
    for (int i = 1; i <= catalogue::kCount; ++i) {
        Sprite* button = Sprite::create(catalogue::at(i).thumbnail);
        button->setTag(i);
        // Opacity is the lock itself, not just its look: Accepts takes a tap only at exactly 255.
        // Any other effect that changes a button's opacity would also disable it.
        button->setOpacity(100);
        button->setPosition(catalogue::at(i).button);
        addChild(button, 0);
        // Stored under the catalogue index, so element 0 of the array stays unused.
        ingredientButtons[static_cast<std::size_t>(i)] = button;
    }
    for (int i = 1; i <= catalogue::kCount; ++i) {
        if (!isButtonUsable(i)) continue;
        ingredientButtons[static_cast<std::size_t>(i)]->setVisible(true);
        ingredientButtons[static_cast<std::size_t>(i)]->setOpacity(255);
    }
}

void Kitchen::BuildClock() {
    createSprite(this, kClockPicture, {472.551f, 727.23f}, 13, 0);
    // The first two digits are the minutes and the last two the seconds, in the order update
    // counts them; the gap in the middle is where the clock picture stands.
    constexpr float xs[4] = {421.58f, 452.6f, 492.501f, 523.52f};
    for (int i = 0; i < 4; ++i)
        clockDigitSprites[static_cast<std::size_t>(i)] =
            createSprite(this, DigitPicture(clockDigits[static_cast<std::size_t>(i)]), {xs[i], 726.65f}, 1, 0);
}

void Kitchen::BuildOrderCard() {
    for (Sprite*& icon : orderIcons) {
        icon = Sprite::create();
        icon->setScale(0.5f);
        icon->setVisible(false);
        addChild(icon, 10);
    }
    // Icon 5 is kept for the side of a burger order and never moves after this. The largest
    // burger, three fillings and two buns, takes icons 0 to 4, which get their places with each
    // order.
    orderIcons[5]->setPosition(kSideIcon.x + shift(), kSideIcon.y);
    orderPanel = createSprite(this, orderPanelImage(), {kOrderPanel.x + shift(), kOrderPanel.y}, -1, 5);
}

// --- orders ---

int Kitchen::PoolEntry(int k) const { return k >= 0 && k < kPoolSize ? order_.pool[k] : 0; }

void Kitchen::RendomNoGenerate(float) {
    // The next order is scheduled at a serve and may fall due after 00:00, also when update itself
    // made that last serve; it is dropped here.
    if (dayOver) return;
    orderKind = drawOrderKind();
    // One to three fillings: the remainder 0, 1 or 2, plus 1.
    fillingCount = static_cast<int>(randomU32() % 3) + 1;
    // All are hidden first because a smaller order leaves icons over: after a burger with three
    // fillings, one with a single filling uses only icons 0 to 2.
    for (Sprite* icon : orderIcons) icon->setVisible(false);
    // Every order starts on an empty plate, whatever the last one left behind.
    ClearPlate();
    orderOpen = true;
    // The customer starts waiting when the order shows on the card, and not before the kitchen
    // has faded in.
    RestartPatience(shown_);

    if (orderKind == kSideOnly) {
        orderActive = true;  // no guide arrow: taps count at once
        // A side alone borrows icon 2 and moves it. The next burger puts it back in its column,
        // since with at least one filling icon 2 is always either the second filling or the top
        // bun.
        orderIcons[2]->setPosition(kSideOnlyIcon.x + shift(), kSideOnlyIcon.y);
        itemsLeft = 1;
        *order_.side = drawSide();
        ArmOrder();
        orderIcons[2]->setTexture(catalogue::orderIcon(*order_.side));
        orderIcons[2]->setVisible(true);
        return;
    }

    orderActive = false;  // taps count once the guide arrow shows
    Later("ArrowIndicatorCall", 0.1f, &Kitchen::ArrowIndicatorCall);
    // Counts the taps still to be made: both buns and the fillings, plus one for a side. Three
    // fillings with a side make 6, and the serve starts when the count reaches 0.
    itemsLeft = fillingCount + (orderKind == kBurgerOnly ? 2 : 3);
    const int span = drawShuffleSpan(orderKind);
    // The burger is the first fillingCount entries after the shuffle, from entry 1 up; entry 0
    // takes no part. The min keeps the range inside the pool, and a span of 0 leaves the pool in
    // its present order.
    if (span > 0) shuffle(order_.pool + 1, order_.pool + 1 + std::min(span, kPoolSize - 1));
    if (orderKind == kBurgerAndSide) *order_.side = drawSide();
    // Has to follow the shuffle and the drawn side, as the flags are set from both.
    ArmOrder();
    ShowBurgerIcons(kBurgerColumnX[orderKind == kBurgerOnly ? 0 : 1] + shift());
    if (orderKind == kBurgerAndSide) {
        orderIcons[5]->setTexture(catalogue::orderIcon(*order_.side));
        orderIcons[5]->setVisible(true);
    }
}

// A new order, and the reset of a wrong attempt, expect exactly what the order card shows: the
// flags start cleared, so nothing armed for an earlier order (or for fillings this burger does
// not have) can be placed.
void Kitchen::ArmOrder() {
    std::fill(order_.flags, order_.flags + kFlagCount, false);
    if (orderKind != kSideOnly) {
        order_.flags[catalogue::kBottomBun] = true;
        order_.flags[catalogue::kTopBun] = true;
        // A flag means "still expected": each right tap clears its own, so tapping the same item
        // again counts as wrong.
        for (int k = 1; k <= fillingCount; ++k) order_.flags[PoolEntry(k)] = true;
    }
    if (orderKind != kBurgerOnly && *order_.side >= 0 && *order_.side < kFlagCount)
        order_.flags[*order_.side] = true;
    order_.flags[0] = false;  // PoolEntry of an empty entry
}

void Kitchen::ShowBurgerIcons(float x) {
    orderIcons[0]->setPosition(x, kBottomBunIconY);
    orderIcons[0]->setTexture(catalogue::orderIcon(catalogue::kBottomBun));
    for (int k = 1; k <= fillingCount; ++k) {
        Sprite* icon = orderIcons[static_cast<std::size_t>(k)];
        icon->setPosition(x, kFillingIconY0 + kFillingIconStep * float(k - 1));
        icon->setTexture(catalogue::orderIcon(PoolEntry(k)));
    }
    // The top bun takes the icon after the last filling, and its height depends on the count: with
    // two fillings it is icon 3 at kTopBunIconY[1].
    Sprite* top = orderIcons[static_cast<std::size_t>(fillingCount + 1)];
    top->setPosition(x, kTopBunIconY[fillingCount - 1]);
    top->setTexture(catalogue::orderIcon(catalogue::kTopBun));
    for (int k = 0; k <= fillingCount + 1; ++k) orderIcons[static_cast<std::size_t>(k)]->setVisible(true);
}

// --- the guide arrow ---

void Kitchen::Wiggle(Node* arrow) {
    // The swing is built from the position at this moment, as absolute points. Callers therefore
    // place the arrow and stop its old actions first; otherwise the old swing would pull it back.
    const Vec2 p = arrow->getPosition();
    arrow->runAction(RepeatForever(Sequence(MoveTo(kArrowWiggleSeconds, {p.x - kArrowWiggle, p.y}),
                                            MoveTo(kArrowWiggleSeconds, {p.x + kArrowWiggle, p.y}))));
}

void Kitchen::ArrowIndicatorCall(float) {
    // Neither a new order nor a reset brings the arrow back once the order is complete, timed
    // out or past 00:00; and there is never a second arrow.
    if (!orderOpen || orderKind == kSideOnly) return;
    // This is where taps begin to count for an order with a burger, so the arrow is also the
    // player's sign that the kitchen listens.
    orderActive = true;
    Node* arrow = guideArrow();
    if (!arrow) {
        arrow = Sprite::create("game_arrow.png");
        addChild(arrow, 5, kArrowTag);
    }
    arrow->setPosition(kArrowX + shift(), kArrowStartY);
    arrow->setScale(1.0f);
    arrow->stopAllActions();
    Wiggle(arrow);
}

void Kitchen::ArrowIndicatorPositionCall(float) {
    Node* arrow = guideArrow();
    if (!arrow) return;
    arrow->stopAllActions();
    // fillingsPlaced is already counted up when this runs: after the first filling it is 1 and
    // picks entry 0. Outside 1 to 4 the table has no entry and the arrow keeps its place.
    if (fillingsPlaced >= 1 && fillingsPlaced <= 4)
        arrow->setPosition(kArrowX + shift(), kArrowAfterFillingY[fillingsPlaced - 1]);
    Wiggle(arrow);
}

// --- taps ---

void Kitchen::StoreTouch(const Touch& touch) { touchPoint = convertToNodeSpace(touch.getLocation()); }

bool Kitchen::TouchBegan(const Touch& touch) {
    // The point is turned into the layer's own coordinates, where the bounding boxes below are
    // measured; that also undoes the squeeze made in init.
    StoreTouch(touch);
    if (IsPauseScene) return true;
    // The search ends at the first button that takes the tap. One that refuses it, dimmed or still
    // pulsing, does not stop the loop.
    for (int i = 1; i <= catalogue::kCount; ++i)
        if (ingredientButtons[static_cast<std::size_t>(i)]->getBoundingBox().containsPoint(touchPoint) && TapButton(i))
            break;
    if (pauseButton->getBoundingBox().containsPoint(touchPoint)) PressPauseButton();
    return true;
}

bool Kitchen::PressPauseButton() { return pauseButton->getNumberOfRunningActions() == 0 && RequestPause(); }

// The result says whether the tap was accepted, not whether it was right: a wrong item also
// returns true, after the buzzer.
bool Kitchen::TapButton(int index) {
    if (index < 1 || index > catalogue::kCount || !Accepts(index)) return false;
    Tap(index);
    return true;
}

bool Kitchen::Accepts(int index) const {
    if (IsPauseScene || isPaused() || !orderActive) return false;
    // After a serve the new slots are laid 0.8 s on, and a time-attack order shows at 0.7 s: an
    // item tapped before would be counted and never shown.
    if (!getChildByTag(kFirstLayerSlot) || !getChildByTag(kFirstSideSlot)) return false;
    const Sprite* button = ingredientButtons[static_cast<std::size_t>(index)];
    // A button still in its pulse refuses a second tap, so a quick double tap counts once.
    if (button->getNumberOfRunningActions() != 0 || button->getOpacity() != 255) return false;
    // The limits keep one layer for the top bun. A filling is taken up to tag 112 and lands in
    // slot 113 at most; the top bun is taken up to 113 and can fill the last slot, 114. Sides stop
    // at 205 in the same way, filling 206 last.
    if (index == catalogue::kTopBun) return topLayerTag <= 113 && !burgerClosed;
    if (catalogue::isSide(index)) return topSideTag <= 205;
    return topLayerTag <= 112 && !burgerClosed;  // the bottom bun and the fillings
}

// The last branch relies on the range check in TapButton: of 1 to 18, what is neither a bun nor a
// side is a filling, 2 to 11.
void Kitchen::Tap(int index) {
    if (index == catalogue::kBottomBun)
        TapBottomBun();
    else if (index == catalogue::kTopBun)
        TapTopBun();
    else if (catalogue::isSide(index))
        TapSide(index);
    else
        TapFilling(index);
}

void Kitchen::Place(Node* slot, const char* picture) {
    slot->setVisible(true);
    // The cast is unchecked, so only the sprites made as layer and side slots may be passed in.
    static_cast<Sprite*>(slot)->setTexture(picture);
    slot->runAction(PlacementPulse());
}

void Kitchen::TapBottomBun() {
    if (!order_.flags[catalogue::kBottomBun]) return WrongTap();
    Play(catalogue::at(catalogue::kBottomBun).sound);
    ingredientButtons[catalogue::kBottomBun]->runAction(ButtonPulse());
    // The tag moves up before the slot is looked up, so topLayerTag names the highest filled
    // layer, not the next free one.
    if (topLayerTag <= 113) ++topLayerTag;
    if (Node* arrow = guideArrow()) {
        arrow->setPosition(kArrowX + shift(), kArrowAfterBunY);
        arrow->stopAllActions();
        Wiggle(arrow);
    }
    if (Node* plate = getChildByTag(kBasePlateTag); plate && !plate->isVisible()) plate->setVisible(true);
    bottomBunPlaced = true;
    --itemsLeft;
    order_.flags[catalogue::kBottomBun] = false;
    if (Node* slot = getChildByTag(topLayerTag)) Place(slot, catalogue::at(catalogue::kBottomBun).placed);
}

void Kitchen::TapFilling(int index) {
    // Wrong in three cases: the filling is not in this order, it is already placed, or the bottom
    // bun is missing.
    if (!order_.flags[index] || !bottomBunPlaced) return WrongTap();
    // The filling sounds before its place in the sequence is checked, so an out-of-sequence
    // filling is heard, then the buzzer.
    Play(catalogue::at(index).sound);
    // Counted before the comparison because the pool's fillings start at entry 1. If the order is
    // 5, 6, 4 and 6 is tapped first, the count becomes 1 and entry 1 is 5, so the tap is wrong.
    // The count stays raised until ResetAll clears it.
    ++fillingsPlaced;
    if (index != PoolEntry(fillingsPlaced)) return WrongTap();
    ingredientButtons[static_cast<std::size_t>(index)]->runAction(ButtonPulse());
    if (topLayerTag <= 113) ++topLayerTag;
    --itemsLeft;
    order_.flags[index] = false;
    ArrowIndicatorPositionCall(0);
    if (Node* slot = getChildByTag(topLayerTag)) Place(slot, catalogue::at(index).placed);
}

void Kitchen::TapTopBun() {
    const bool armed = order_.flags[catalogue::kTopBun] && bottomBunPlaced;
    const bool complete = fillingsPlaced == fillingCount;
    // The rule decides what an early top bun sounds like. With topBunCountBeforeSound it gets the
    // buzzer alone; without it the bun's sound and pulse come first and the buzzer follows below.
    if (!armed || (rules_.topBunCountBeforeSound && !complete)) return WrongTap();
    Play(catalogue::at(catalogue::kTopBun).sound);
    ingredientButtons[catalogue::kTopBun]->runAction(ButtonPulse());
    if (!complete) return WrongTap();
    --itemsLeft;
    order_.flags[catalogue::kTopBun] = false;
    // From here Accepts refuses further layers, while a side can still be added.
    burgerClosed = true;
    if (Node* arrow = guideArrow()) {
        arrow->stopAllActions();
        arrow->removeFromParent();
    }
    if (topLayerTag <= 113) ++topLayerTag;
    if (Node* slot = getChildByTag(topLayerTag)) {
        Place(slot, catalogue::at(catalogue::kTopBun).placed);
        // The lift is added to the slot's present height, so it belongs to this one placement and
        // not to Place, which the other layers share.
        slot->setPositionY(slot->getPositionY() + kTopBunLift);
    }
    // With a side still to come itemsLeft is 1 here, and TapSide starts the serve instead.
    if (burgerClosed && itemsLeft == 0) BeginServe();
}

void Kitchen::TapSide(int index) {
    // No bottom bun is asked for: a side may be placed before, during or after the burger.
    if (!order_.flags[index]) return WrongTap();
    Play(catalogue::at(index).sound);
    ingredientButtons[static_cast<std::size_t>(index)]->runAction(ButtonPulse());
    if (topSideTag <= 205) ++topSideTag;
    --itemsLeft;
    order_.flags[index] = false;
    if (Node* slot = getChildByTag(topSideTag)) Place(slot, catalogue::at(index).placed);
    if (itemsLeft == 0) BeginServe();
}

void Kitchen::WrongTap() {
    Play("wrong.mp3");
    counter::flashWrong(this, trayTag);  // seen with the sound off too
    // The reset waits 0.1 s, and by then the order may have closed; ResetAll checks for that
    // itself.
    Later("ResetAll", 0.1f, &Kitchen::ResetAll);
}

// The order is built as its card shows: no tap counts until the next order is shown, and the
// serve follows.
void Kitchen::BeginServe() {
    orderActive = false;
    // A closed order stops a waiting ResetAll or ArrowIndicatorCall from touching the finished
    // plate. servePending_ is what lets TaskComplit pay, and it does so once.
    orderOpen = false;
    servePending_ = true;
    Later("TaskComplit", 0.3f, &Kitchen::TaskComplit);
}

// Brings a waiting serve forward to now. The scheduled call is removed first, so the order is not
// served a second time 0.3 s after it was completed.
void Kitchen::ServeCompletedOrder() {
    if (!servePending_) return;
    unschedule("TaskComplit");
    TaskComplit(0);
}

bool Kitchen::RequestPause() {
    if (dayOver || IsPauseScene || heldForCards) return false;
    BeforePause();
    std::vector<Node*> alongside;
    if (Node* patience = patienceNode()) alongside.push_back(patience);
    links::OpenPauseOverlay(this, pauseButton, std::move(alongside), true);
    return true;
}

// Resets the bookkeeping only. The pictures are handled elsewhere: ResetAll hides them, and after
// a serve they slide away.
void Kitchen::ClearPlate() {
    fillingsPlaced = 0;
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    bottomBunPlaced = false;
    burgerClosed = false;
}

void Kitchen::ResetAll(float) {
    // A buzzer heard just before the serve, the time-out or 00:00 resets nothing: that order is
    // no longer open, and its plate is already on its way.
    if (!orderOpen) return;
    if (orderKind == kSideOnly) {
        orderActive = true;
        itemsLeft = 1;
        if (Node* arrow = guideArrow()) {
            arrow->stopAllActions();
            arrow->removeFromParent();
        }
    } else {
        itemsLeft = fillingCount + (orderKind == kBurgerOnly ? 2 : 3);
        if (Node* arrow = guideArrow()) {
            arrow->stopAllActions();
            arrow->setPosition(kArrowX + shift(), kArrowStartY);
            Wiggle(arrow);
        } else {
            // The arrow is gone if the top bun had already been placed, as when a wrong side
            // follows a finished burger; it is made again.
            Later("ArrowIndicatorCall", 0.1f, &Kitchen::ArrowIndicatorCall);
        }
    }
    ClearPlate();
    // Arms the same pool entries and side again: the customer still wants the order on the card.
    // The patience is not refilled, so a mistake costs time.
    ArmOrder();
    for (int tag = kFirstLayerSlot; tag <= kLastLayerSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) slot->setVisible(false);
    for (int tag = kFirstSideSlot; tag <= kLastSideSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) slot->setVisible(false);
    if (Node* plate = getChildByTag(kBasePlateTag); plate && plate->isVisible()) plate->setVisible(false);
}

// --- the counter ---

void Kitchen::platCreate(float) {
    // The tray slides in from the left.
    Sprite* tray = counter::addTray(this, trayTag, {counter::kOffStageX, counter::kTrayPosition.y});
    tray->runAction(MoveTo(0.2f, counter::kTrayPosition));
}

void Kitchen::BurgerCreate(float) {
    counter::addBasePlate(this);
    // New slots take the same tags as the old ones. After a serve the old ones are removed at 0.4
    // s and these come at 0.8 s, so a lookup by tag does not find a slot that is sliding away.
    for (int tag = kFirstLayerSlot; tag <= kLastLayerSlot; ++tag) counter::addLayerSlot(this, tag);
}

void Kitchen::DringCreate(float) {
    for (int tag = kFirstSideSlot; tag <= kLastSideSlot; ++tag) counter::addSideSlot(this, tag);
}

void Kitchen::ClearAway(Node* node, float seconds) { counter::slideOut(node, seconds); }

// --- serving ---

void Kitchen::TaskComplit(float) {
    orderActive = false;
    // Only an order completed on the plate is served. It was completed before 00:00 (no tap
    // counts after it), so it is paid even when its serve comes after.
    if (!servePending_) return;
    servePending_ = false;

    // The patience has to be read before RestartPatience below fills it again, or every order
    // would be paid as if served at once.
    const Credit credit = CreditFor(orderKind, patienceLeft());
    SCORE += credit.score;
    TotalCoin += credit.coin;
    TotalMoney += credit.money;
    ++TotalMixburgerDrink;
    // A burger with a side adds to both the burger tally and its side's tally, but counts as one
    // served order in TotalMixburgerDrink.
    if (orderKind != kSideOnly) ++TotalBurger;
    if (orderKind != kBurgerOnly && catalogue::isSide(*order_.side)) {
        switch (catalogue::at(*order_.side).tally) {
            case catalogue::Tally::IceCream: ++TotalIceCream; break;
            case catalogue::Tally::Drink: ++TotalDrink; break;
            case catalogue::Tally::Popcorn: ++TotalPopkon; break;
            case catalogue::Tally::None: break;
        }
    }

    Play("plate_out.mp3");
    fillingsPlaced = 0;
    RestartPatience(false);  // full, and still until the next order shows
    Later("ScoreSound", 0.4f, &Kitchen::ScoreSound);

    auto popUp = [this](Node* node, Vec2 at) {
        node->setPosition(at);
        addChild(node, 500);
        // The rise and the fade run side by side. The node is removed when the rise ends at 0.4 s,
        // so it goes shortly before its 0.5 s fade is complete.
        node->runAction(Sequence(MoveTo(0.4f, {at.x, 450.0f}), RemoveSelf()));
        node->runAction(FadeOut(0.5f));
    };
    popUp(Label::createWithBMFont("font_gamescene.fnt", "+" + std::to_string(credit.score)), {512, 384});
    popUp(Sprite::create("coin_1.png"), {660, 384});
    popUp(Label::createWithBMFont("font_gamescene.fnt", std::to_string(credit.coin)), {705, 380});

    scoreLabel->setString(std::to_string(SCORE));

    Node* tray = getChildByTag(trayTag);
    if (!tray) return;
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    burgerClosed = false;
    bottomBunPlaced = false;
    ClearAway(tray, 0.4f);
    for (int tag = kFirstLayerSlot; tag <= kLastLayerSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) ClearAway(slot, 0.4f);
    for (int tag = kFirstSideSlot; tag <= kLastSideSlot; ++tag)
        if (Node* slot = getChildByTag(tag)) ClearAway(slot, 0.4f);
    if (Node* plate = getChildByTag(kBasePlateTag); plate && plate->isVisible()) ClearAway(plate, 0.5f);
    // The order of the delays matters: the old tray is gone at 0.4 s, the new one comes at 0.7 s
    // under the same tag, and the slots follow at 0.8 s. Accepts refuses taps until those slots
    // exist, even if the next order already shows.
    Later("platCreate", 0.7f, &Kitchen::platCreate);
    Later("BurgerCreate", 0.8f, &Kitchen::BurgerCreate);
    Later("DringCreate", 0.8f, &Kitchen::DringCreate);
    Later("RendomNoGenerate", rules_.nextOrderDelay, &Kitchen::RendomNoGenerate);
}

void Kitchen::ScoreSound(float) { Play("score.mp3"); }

// --- the shift clock ---

void Kitchen::ShowDigit(int i) {
    // Reads the digit from clockDigits, so the value has to be changed before this is called.
    clockDigitSprites[static_cast<std::size_t>(i)]->setTexture(DigitPicture(clockDigits[static_cast<std::size_t>(i)]));
}

void Kitchen::update(float) {
    auto& d = clockDigits;
    // Borrows from the minutes: 01:00 becomes 00:59. The first digit is only compared with 0 and
    // never counted down, so a run has to start with it at 0 to reach 00:00.
    if (d[2] == 0 && d[3] == 0) {
        if (d[1] > 0) {
            --d[1];
            d[2] = 5;
            d[3] = 9;
            ShowDigit(1);
            ShowDigit(2);
            ShowDigit(3);
        }
    } else if (d[3] != 0) {
        --d[3];
        ShowDigit(3);
    } else {
        // Borrows from the tens of seconds: 01:30 becomes 01:29.
        --d[2];
        d[3] = 9;
        ShowDigit(2);
        ShowDigit(3);
    }

    // True from 00:09 down: the digits blink and a tick sounds every 0.3 s. It is also true at
    // 00:00, so the block that stops both has to come after this one.
    if (d[3] <= 9 && d[2] == 0 && d[1] == 0 && d[0] == 0) {
        for (Sprite* digit : clockDigitSprites) digit->runAction(RepeatForever(Sequence(FadeOut(0.5f), FadeIn(0.5f))));
        schedule("Clock", [this](float dt) { Clock(dt); }, 0.3f);
    }

    if (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0) {
        for (Sprite* digit : clockDigitSprites) digit->stopAllActions();
        unschedule("Clock");
        // The day is over: no tap, serve, reset or new order counts from here on.
        orderActive = false;
        orderOpen = false;
        dayOver = true;
        if (Node* patience = patienceNode()) patience->stopAllActions();
        Play("timer_out.mp3");
        // An order completed just before 00:00 is still waiting out its 0.3 s. It is served now so
        // that its pay is in the totals when StoreDayEnd records them.
        ServeCompletedOrder();
        StoreDayEnd();
        scheduleOnce("GameoverCall", [this](float dt) { GameoverCall(dt); }, rules_.gameoverDelay);
    }
}

void Kitchen::Clock(float) { Play("timer_tick.mp3"); }

void Kitchen::LeaveForResults() {
    // Everything scheduled is dropped first, so no clock, order or serve goes off while the
    // kitchen fades out. If there is no results scene, the kitchen stays on screen with nothing
    // scheduled.
    unscheduleAllCallbacks();
    if (Scene* results = links::Results()) director().replaceScene(results, Transition::fade(0.5f));
}
