// Kitchen — the play screen shared by the career and the time-attack kitchens: the counter with
// the eighteen ingredient buttons, the serving tray and plate, the order card with its guide
// arrow, the shift clock, the target and score labels, the tap rules that build an order and
// the serving that pays for it.
//
// CareerModeScene and TimerModeScene derive from it and supply only what their modes do
// differently (the hooks at the bottom): how the run is set up, which buttons are usable, how
// an order is drawn, how patient the customer is, and what is stored when the clock runs out.
// Depends on the engine, the app layer's globals and helpers, and the ingredient catalogue.
#pragma once

#include <array>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/touch.h"
#include "kitchen/Catalogue.h"
#include "kitchen/KitchenTables.h"

class Kitchen : public engine::Layer {
public:
    ~Kitchen() override;

    // --- the kitchen's members (children are owned by the layer; these only point at them) ---
    engine::Vec2 touchPoint;                                   // last touch, in the layer's space
    engine::Sprite* background = nullptr;                      // "game_bg.png"
    int orderKind = 0;                                         // 1 burger, 2 side, 3 burger and side
    int fillingCount = 0;                                      // fillings in the ordered burger, 1..3
    std::array<engine::Sprite*, 4> clockDigitSprites{};        // d0 d1 : d2 d3
    kitchen::ClockDigits clockDigits{};                        // minutes d0 d1, seconds d2 d3
    engine::Sprite* orderPanel = nullptr;                      // backdrop of the order card
    bool burgerClosed = false;                                 // the top bun is on
    bool bottomBunPlaced = false;                              // fillings and the top bun may follow
    bool orderActive = false;                                  // ingredient taps are accepted
    bool orderOpen = false;       // the order on the card can still be built: shown, and not yet
                                  // complete, timed out or cut off by 00:00
    bool dayOver = false;                                      // the clock has reached 00:00
    bool heldForCards = false;    // a card before the day (how to play, what is new) is up: the
                                  // kitchen is paused under it and no pause overlay opens
    int topLayerTag = 0;                                       // topmost shown layer slot; 100 none
    int trayTag = 0;                                           // the serving tray, 1001
    int topSideTag = 0;                                        // last shown side slot; 200 none
    int itemsLeft = 0;                                         // taps the order still needs
    int fillingsPlaced = 0;                                    // fillings tapped in this attempt
    std::array<engine::Sprite*, catalogue::kCount + 1> ingredientButtons{};  // by index; [0] unused
    engine::Sprite* pauseButton = nullptr;                     // "game_btn_pause.png"
    engine::Sprite* upperPanel = nullptr;                      // under the score label
    engine::Sprite* lowerPanel = nullptr;                      // under the target label
    std::array<engine::Sprite*, kitchen::kOrderIconCount> orderIcons{};  // the order card
    engine::Label* targetLabel = nullptr;                      // the day's target
    engine::Label* scoreLabel = nullptr;                       // SCORE

    // --- operations; each takes the elapsed time and ignores it, so it can be scheduled ---
    void RendomNoGenerate(float dt);            // draws and shows the next order
    void ArrowIndicatorCall(float dt);          // creates the guide arrow, accepts taps
    void ArrowIndicatorPositionCall(float dt);  // moves the arrow after a filling
    void ResetAll(float dt);                    // the order reset after a wrong tap
    void platCreate(float dt);                  // a serving tray slides in
    void BurgerCreate(float dt);                // a hidden base plate and fourteen layer slots
    void DringCreate(float dt);                 // six hidden side slots
    void TaskComplit(float dt);                 // serves the finished order
    void ScoreSound(float dt);                  // "score.mp3"
    void Clock(float dt);                       // "timer_tick.mp3" of the last ten seconds
    virtual void update(float dt);              // the once-per-second tick of the shift clock
    virtual void GameoverCall(float dt) = 0;    // after 00:00: the results
    // 00:00, in the tick that ends the day: what the day earned is stored at once (a game closed
    // or killed before its results keeps it); the results then show what is stored.
    virtual void StoreDayEnd() = 0;

    bool init() override;                       // builds the whole kitchen
    void onEnterTransitionDidFinish() override; // the fade-in is over: the first customer starts waiting

    // A tap on ingredient button `index` (1..18), from a touch or any other input: every rule
    // that decides whether a tap counts is applied here, then the tap itself. False when the
    // button did not take the tap (paused, no order open, dimmed, pulsing, the new slots not laid
    // yet after a serve, or the plate is full).
    bool TapButton(int index);
    // Opens the pause overlay; false (nothing happens) once the clock has reached 00:00, since
    // the day then ends whatever is tapped, and while a card before the day holds the kitchen. Every way of pausing the kitchen goes through here.
    bool RequestPause();
    // A tap on the pause button, from a touch or the Escape key: ignored while its pulse runs.
    bool PressPauseButton();

    // Where the guide arrow is, if there is one (tag 301).
    engine::Node* guideArrow() const { return getChildByTag(kitchen::kArrowTag); }

protected:
    // The globals a mode keeps its order in: the filling pool, the ordered side and the
    // expected-item flags (arrFill / WhichShow / WhichButtonTapShow in the career,
    // arr / Which / WhichButtonTap in time attack).
    struct OrderState {
        int* pool;    // kitchen::kPoolSize entries
        int* side;    //
        bool* flags;  // 25 entries, by catalogue index
    };
    // What differs in timing and tap order between the modes.
    struct Rules {
        float nextOrderDelay;        // a new order after serving
        float gameoverDelay;         // GameoverCall after 00:00
        bool topBunCountBeforeSound; // the top bun's filling count is tested before it sounds
    };
    Kitchen(OrderState order, Rules rules);

    // --- the modes' hooks ---
    virtual void SetUpRun() = 0;                    // resets, target and clock preset of the run
    virtual bool isButtonUsable(int index) const = 0;
    virtual int targetShown() const = 0;            // the number the target label shows
    virtual const char* orderPanelImage() const = 0;
    virtual void AddPatienceBar() {}                // the career's patience bar, drawn over the panel
    virtual void SchedulePatienceCheck() {}         // the career's Progressbar check
    virtual int drawOrderKind() = 0;                // 1..3
    virtual int drawShuffleSpan(int kind) = 0;      // pool entries 1..n to shuffle
    virtual int drawSide() = 0;                     // 13..18
    virtual float patienceLeft() const = 0;         // percent, read when an order is served
    virtual void RestartPatience(bool running) { (void)running; }  // a full bar; running: it starts emptying
    virtual engine::Node* patienceNode() { return nullptr; }       // paused and resumed with the layer
    virtual void BeforePause() {}                   // the career's date and log lines

    // Shared parts of the modes' set-up and end of run.
    void ResetRun(int whichGames);                  // mode, score, tallies, counter tags
    // The end of the run: an order completed before 00:00 whose serve is still on its way is
    // served now, so that it is paid and counted with the run. The clock's last tick calls it,
    // just before the mode's StoreDayEnd.
    void ServeCompletedOrder();
    void LeaveForResults();                         // unschedules all, fades to the results

    // Wiggle of the guide arrow from where it stands now.
    static void Wiggle(engine::Node* arrow);
    float shift() const;                            // 2 x I5Width
    // Runs the operation once after `delay`, scheduled under its own name.
    void Later(const char* key, float delay, void (Kitchen::*op)(float));
    // Slides a counter object off to the left over `seconds`, then removes it.
    static void ClearAway(engine::Node* node, float seconds);

private:
    void BuildButtons();
    void BuildClock();
    void BuildOrderCard();
    void ShowDigit(int i);

    bool TouchBegan(const engine::Touch& touch);
    void StoreTouch(const engine::Touch& touch);
    bool Accepts(int index) const;                  // the gates of TapButton
    void Tap(int index);
    void TapBottomBun();
    void TapFilling(int index);
    void TapTopBun();
    void TapSide(int index);
    void WrongTap();
    void BeginServe();                              // the order is complete: taps stop, the serve follows
    void ClearPlate();                              // the attempt's counters back to an empty plate

    void ArmOrder();                                // the expected-item flags of the drawn order
    void ShowBurgerIcons(float columnX);
    int PoolEntry(int k) const;                     // 0 when k is outside the pool
    void Place(engine::Node* slot, const char* picture);

    OrderState order_;
    Rules rules_;
    engine::TouchListener* listener_ = nullptr;
    bool shown_ = false;                            // the fade-in is over
    bool servePending_ = false;                     // an order is complete, its TaskComplit to come
};
