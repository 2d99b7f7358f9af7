// BurgerCreatorModeScene — the burger creator: the kitchen's counter without customers, clock or
// score. The player stacks up to fourteen layers from the eighteen ingredient buttons, stands up
// to six sides on the tray, serves with the bell, takes back the last placement with redo, and
// photographs the result to share it or to save it to the gallery.
//
// Depends on the engine, the ingredient catalogue (kitchen/Catalogue.h), the shared helpers
// (app/Shared.h), the global game state, the pause overlay's opener and NativeInterface.
#pragma once

#include <array>

#include "engine/node.h"
#include "engine/touch.h"
#include "engine/types.h"

class BurgerCreatorModeScene : public engine::Layer {
public:
    static engine::Scene* createScene();             // a new scene holding one BurgerCreatorModeScene, or null
    static BurgerCreatorModeScene* create();         // built, not yet added anywhere; null on failure
    const char* typeName() const override { return "BurgerCreatorModeScene"; }
    bool init() override;                            // builds every node; false when the base layer fails

    // Counter objects; scheduled once after a serve, hence the unused elapsed time.
    void platCreate(float);                          // the serving tray at (399, 304.463)
    void BurgerCreate(float);                        // the hidden base plate and layer slots 101..114
    void DringCreate(float);                         // the hidden side slots 201..206

    void HintShow1(float);                           // the arrow over the bun button (tag 98)
    void HintShow2(float);                           // the arrow over the top-bun button (tag 99)
    void BtnServiceAnimation(float);                 // the bell back to ready (tag 16)

    bool onTouchBegan(const engine::Touch& touch);   // the dispatch; always claims
    // A tap on ingredient button `tag` (1..18), from a touch or any other input: every rule
    // that decides whether a tap counts is applied here, then the tap itself. False when the
    // button did not take the tap (paused, the counter not ready after a serve, pulsing, or the
    // side row full).
    bool TapButton(int tag);
    bool RequestPause();                             // opens the pause overlay unless it is open
    bool PressPauseButton();                         // a tap on the pause button: not while it pulses
    void onTouchMoved(const engine::Touch& touch);   //
    void onTouchEnded(const engine::Touch& touch);   //

    engine::Vec2 touchPoint;                         // last touch, in the layer's space
    engine::Sprite* background = nullptr;
    int topLayerTag = 100;                           // topmost filled layer slot; 100: none
    int trayTag = 1001;                              // the serving tray's tag
    int historyCount = 0;                            // entries in placementHistory
    int topSideTag = 200;                            // last filled side slot; 200: none
    std::array<engine::Sprite*, 19> ingredientButtons{};  // by tag 1..18; entry 0 stays empty
    engine::Sprite* redoButton = nullptr;
    engine::Sprite* pauseButton = nullptr;
    engine::Sprite* photoButton = nullptr;
    engine::Sprite* bellButton = nullptr;
    engine::Sprite* saveButton = nullptr;
    engine::Sprite* upperPanel = nullptr;
    engine::Sprite* lowerPanel = nullptr;
    std::array<int, 50> placementHistory{};          // button tags since the last serve; [historyCount] is the latest
    bool burgerClosed = false;                       // the top bun is on
    bool bottomBunPlaced = false;                    // a bun is on: fillings and the top bun are accepted
    bool hasServing = false;                         // something is on the tray for the bell to serve

private:
    BurgerCreatorModeScene() = default;

    bool isHit(engine::Node* control) const;         // touchPoint inside it and no action running on it
    bool counterReady() const;                       // tray in place, its layer and side slots laid
    void onBurgerButton(int tag);                    // tags 1..12
    void onSideButton(int tag);                      // tags 13..18
    void onRedo();
    void onBell();
    void serve();
    void showHintFor(int limit);                     // after a refusal or an empty bell press
    void pushHistory(int tag);
    void popHistory();
    enum class Capture { Share, Gallery };
    void takePhoto(Capture what);                    // photo and save
};
