// The burger creator: layout, free assembly, hints, the service bell, redo, photo and save.
#include "creator/BurgerCreatorModeScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "bridge/NativeInterface.h"
#include "bridge/NativeMethods.h"
#include "kitchen/CounterObjects.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/runtime.h"
#include "engine/textures.h"
#include "kitchen/Catalogue.h"
#include "kitchen/PlayKeys.h"

namespace {

// Slot tags start one above this value, so the first placement raises topLayerTag from 100 to 101
// and finds the first slot. The side row works the same way: 200 becomes 201.
constexpr int kNoLayer = 100;      // topLayerTag with no layer on
constexpr int kNoSide = 200;       // topSideTag with no side on
// Both limits are compared with topLayerTag before it is raised. At 112 a filling still passes and
// fills slot 113, the thirteenth; at 113 the top bun alone passes and fills slot 114.
constexpr int kOpenLimit = 112;    // buns and fillings: up to thirteen layers under the top bun
constexpr int kClosingLimit = 113; // the top bun: the fourteenth layer
constexpr float kTopBunRaise = 15.0f;
constexpr float kServeSlide = 0.3f;

constexpr int kHint1Tag = 98;      // over the bun button
constexpr int kHint2Tag = 99;      // over the top-bun button
constexpr int kHintZ = 100;

// The bell's tag doubles as its state: onTouchBegan lets it ring only while it carries the ready
// tag.
constexpr int kBellReady = 16;
constexpr int kBellPressed = 17;
constexpr const char* kBellReadyPicture = "game_service_bell_normal.png";
constexpr const char* kBellPressedPicture = "game_service_bell_pressed.png";

constexpr const char* kPhotoFile = "my_image.png";
constexpr const char* kRedoPicture = "game_btn_redo.png";
constexpr const char* kPhotoPicture = "game_btn_photo.png";
constexpr const char* kSavePicture = "game_btn_save.png";

void playEffect(const char* file) { engine::audio().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

engine::Sprite* addControl(engine::Node* parent, const char* picture, engine::Vec2 position, int tag) {
    engine::Sprite* control = engine::Sprite::create(picture);
    control->setPosition(position);
    control->setTag(tag);
    parent->addChild(control);
    return control;
}

// A hint arrow bounces twice towards its button and goes after 1.2 s.
void showArrow(engine::Node* parent, int tag, float startY, float lowY) {
    // The tag lets showHintFor see that this arrow is still on screen. RemoveSelf at the end frees
    // the tag, so a later refusal can show the arrow again.
    engine::Sprite* arrow = engine::Sprite::create("game_arrow.png");
    arrow->setTag(tag);
    arrow->setPosition({47.0f, startY});
    arrow->setRotation(90.0f);
    parent->addChild(arrow, kHintZ);
    arrow->runAction(engine::Sequence(
        engine::Repeat(engine::Sequence(engine::MoveTo(0.3f, {47.0f, lowY}), engine::MoveTo(0.3f, {47.0f, startY})), 2),
        engine::RemoveSelf()));
}

}  // namespace

// --- building ---

engine::Scene* BurgerCreatorModeScene::createScene() { return SceneHolding(create()); }

engine::Scene* links::Creator() { return BurgerCreatorModeScene::createScene(); }

BurgerCreatorModeScene* BurgerCreatorModeScene::create() { return Initialised(new BurgerCreatorModeScene()); }

// Resets the counters, builds the nodes, then binds touch and keys. The tray tag has to be set
// before platCreate, which lays the tray under it, and the button array has to be filled before
// the keys are bound to it.
bool BurgerCreatorModeScene::init() {
    if (!Layer::init()) return false;
    NativeInterface::IsInPlayArea(true);
    NativeInterface::RemoveAdBannerIfExist();

    WhichGames = 3;
    trayTag = counter::kTrayTag;
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    historyCount = 0;
    hasServing = false;
    placementHistory.fill(0);

    // The wall, the buttons and the controls, decoded side by side.
    std::vector<std::string> pictures{counter::kWallPicture, counter::kLowerPanelPicture, counter::kUpperPanelPicture,
                                      counter::kPausePicture, kRedoPicture, kBellReadyPicture, kPhotoPicture, kSavePicture};
    for (int i = 1; i <= catalogue::kCount; ++i) pictures.emplace_back(catalogue::at(i).thumbnail);
    pictures.insert(pictures.end(), counter::pictures().begin(), counter::pictures().end());
    engine::textures().preload(pictures);

    background = createSprite(this, counter::kWallPicture, {512.0f, 384.0f}, 0, 0);

    // The array index equals the ingredient's tag, which is also its catalogue number. TapButton,
    // redo and the history rely on this match; entry 0 stays null and must not be dereferenced.
    for (int i = 1; i <= catalogue::kCount; ++i) {
        engine::Sprite* button = engine::Sprite::create(catalogue::at(i).thumbnail);
        button->setTag(i);
        addChild(button);
        ingredientButtons[static_cast<std::size_t>(i)] = button;
    }
    for (int i = 1; i <= catalogue::kCount; ++i) ingredientButtons[static_cast<std::size_t>(i)]->setPosition(catalogue::at(i).button);
    for (int i = 1; i <= catalogue::kCount; ++i) ingredientButtons[static_cast<std::size_t>(i)]->setName(std::to_string(i));

    lowerPanel = addControl(this, counter::kLowerPanelPicture, counter::kLowerPanelPosition, -1);
    upperPanel = addControl(this, counter::kUpperPanelPicture, counter::kUpperPanelPosition, -1);

    // Redo, bell and photo move right by this shift and pause moves left by it, while save keeps
    // its place.
    const float shift = 2.0f * I5Width;
    // Tags 11, 12, 14, 15 and 16 are also carried by ingredient buttons. Reach these controls
    // through their member pointers; a lookup by tag could return an ingredient instead.
    redoButton = addControl(this, kRedoPicture, {shift + 955.015f, 534.87f}, 11);
    pauseButton = addControl(this, counter::kPausePicture, {counter::kPausePosition.x - shift, counter::kPausePosition.y}, 12);
    bellButton = addControl(this, kBellReadyPicture, {shift + 951.0f, 323.504f}, kBellReady);
    photoButton = addControl(this, kPhotoPicture, {shift + 955.227f, 700.007f}, 14);
    saveButton = addControl(this, kSavePicture, {805.561f, 700.007f}, 15);

    // The first counter is laid directly, with a dummy elapsed time. After a serve the same three
    // methods run from the scheduler.
    platCreate(0);
    BurgerCreate(0);
    DringCreate(0);

    engine::TouchListener listener;
    listener.onTouchBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    listener.onTouchMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    listener.onTouchEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    engine::touches().addListener(std::move(listener), this);
    // Keys go through the same entry points as touches, so the same rules apply. The first
    // callback acts like a tap on the pause button and is refused while it pulses; the second
    // ignores the pulse.
    keyboard::BindPlayKeys(this, ingredientButtons,
                           {[this] { PressPauseButton(); }, [this] { RequestPause(); }, [this](int i) { TapButton(i); }});

    // The layer is squeezed to 0.85 of its width, so the wall is widened to make up for it: 0.85 ×
    // 1.2 = 1.02, just over its full width.
    if (isIphone) {
        setScaleX(0.85f);
        background->setScale(1.2f, 1.0f);
    }
    return true;
}

void BurgerCreatorModeScene::platCreate(float) { counter::addTray(this, trayTag, counter::kTrayPosition); }

// Lays the plate and the fourteen slots together. A burger is built by showing these slots and
// changing their textures, not by adding sprites, so they must exist before the first tap counts.
void BurgerCreatorModeScene::BurgerCreate(float) {
    counter::addBasePlate(this);
    for (int tag = counter::kFirstLayerSlot; tag <= counter::kLastLayerSlot; ++tag) {
        counter::addLayerSlot(this, tag);
        engine::log("BurgerTag:%d:", tag);
    }
}

void BurgerCreatorModeScene::DringCreate(float) {
    for (int tag = counter::kFirstSideSlot; tag <= counter::kLastSideSlot; ++tag) {
        counter::addSideSlot(this, tag);
        engine::log("DrinkTag:%d:", tag);
    }
}

// --- touch ---

bool BurgerCreatorModeScene::isHit(engine::Node* control) const {
    // A running action is normally the pulse of the last press, so a control takes no second press
    // until its pulse has ended.
    return control->getBoundingBox().containsPoint(touchPoint) && control->getNumberOfRunningActions() == 0;
}

bool BurgerCreatorModeScene::onTouchBegan(const engine::Touch& touch) {
    // Bounding boxes of the children are in the layer's space, so the touch is converted first.
    // This also accounts for the narrower scale set on iPhone.
    touchPoint = convertToNodeSpace(touch.getLocation());
    if (IsPauseScene) return true;

    // The search stops at the first button that takes the tap. A button that refuses it, for
    // instance because it is pulsing, lets the search go on to another one under the same point.
    for (int tag = 1; tag <= catalogue::kCount; ++tag)
        if (ingredientButtons[static_cast<std::size_t>(tag)]->getBoundingBox().containsPoint(touchPoint) && TapButton(tag))
            break;

    if (isHit(redoButton)) onRedo();
    if (bellButton->getTag() == kBellReady && isHit(bellButton)) onBell();
    if (isHit(photoButton)) {
        photoButton->runAction(ButtonPulse());
        playEffect("btn.mp3");
        takePhoto(Capture::Share);
    }
    // No isHit here, because PressPauseButton makes the pulse check itself and the keyboard needs
    // it there too.
    if (pauseButton->getBoundingBox().containsPoint(touchPoint)) PressPauseButton();
    if (isHit(saveButton)) {
        saveButton->runAction(ButtonPulse());
        playEffect("btn.mp3");
        takePhoto(Capture::Gallery);
    }
    return true;
}

// Ingredients only while the tray stands in its place with its slots: not while it slides out
// after a serve, nor until the new tray and the new slots are laid.
bool BurgerCreatorModeScene::counterReady() const {
    // The exact comparison works because the tray is laid at this same constant; a tray that has
    // begun to slide no longer matches. The first slot of each row stands for its whole row, since
    // a row is laid in one call.
    const engine::Node* tray = getChildByTag(trayTag);
    return tray && tray->getPositionX() == counter::kTrayPosition.x && getChildByTag(counter::kFirstLayerSlot) &&
           getChildByTag(counter::kFirstSideSlot);
}

bool BurgerCreatorModeScene::RequestPause() {
    if (IsPauseScene || isPaused()) return false;
    links::OpenPauseOverlay(this, pauseButton);
    return true;
}

bool BurgerCreatorModeScene::PressPauseButton() { return pauseButton->getNumberOfRunningActions() == 0 && RequestPause(); }

bool BurgerCreatorModeScene::TapButton(int tag) {
    // The range check comes first because the tag is used as an array index below.
    if (tag < 1 || tag > catalogue::kCount || IsPauseScene || isPaused() || !counterReady()) return false;
    if (ingredientButtons[static_cast<std::size_t>(tag)]->getNumberOfRunningActions() != 0) return false;
    if (catalogue::isSide(tag)) {
        // At 205 one more side still fits, in slot 206; at 206 the row is full and the tap is
        // dropped without a sound.
        if (topSideTag >= counter::kLastSideSlot) return false;
        onSideButton(tag);
    } else {
        // A burger tap counts as taken even when the rules of the stack turn it down:
        // onBurgerButton answers with the wrong sound and a hint, and the result is still true.
        onBurgerButton(tag);
    }
    return true;
}

void BurgerCreatorModeScene::onTouchMoved(const engine::Touch& touch) {
    touchPoint = convertToNodeSpace(touch.getLocation());
}

void BurgerCreatorModeScene::onTouchEnded(const engine::Touch& touch) {
    touchPoint = convertToNodeSpace(touch.getLocation());
    engine::log("Vec2(%2.0f,%2.0f)", touchPoint.x, touchPoint.y);
}

// --- free assembly ---

void BurgerCreatorModeScene::pushHistory(int tag) {
    ++historyCount;
    placementHistory[static_cast<std::size_t>(historyCount)] = tag;
}

// On an empty history this only writes 0 over entry 0, so the empty mark survives and the count
// does not go negative.
void BurgerCreatorModeScene::popHistory() {
    placementHistory[static_cast<std::size_t>(historyCount)] = 0;
    if (historyCount > 0) --historyCount;
}

void BurgerCreatorModeScene::onBurgerButton(int tag) {
    ingredientButtons[static_cast<std::size_t>(tag)]->runAction(ButtonPulse());
    const bool isBun = tag == catalogue::kBottomBun;
    const bool isTopBun = tag == catalogue::kTopBun;
    const int limit = isTopBun ? kClosingLimit : kOpenLimit;
    // A bun needs no bun below it and may also go in mid-stack. Example: with topLayerTag at 100
    // and no bun on, a filling is within its limit of 112 but is refused for want of a bun.
    const bool accepted = topLayerTag <= limit && !burgerClosed && (isBun || bottomBunPlaced);
    if (!accepted) {
        playEffect("wrong.mp3");
        counter::flashWrong(this, trayTag);
        showHintFor(limit);
        return;
    }

    const catalogue::Ingredient& item = catalogue::at(tag);
    playEffect(item.sound);
    // Fillings need not set hasServing: they are accepted only while bottomBunPlaced holds, and by
    // then a bun has set it.
    if (isBun) bottomBunPlaced = hasServing = true;
    if (isTopBun) burgerClosed = true;
    if (topLayerTag <= kClosingLimit) ++topLayerTag;
    if (isBun) {
        engine::Node* plate = getChildByTag(counter::kBasePlateTag);
        if (plate && !plate->isVisible()) plate->setVisible(true);
    }
    if (isTopBun) {
        engine::log("TAG BUTTON :%d", topLayerTag);
        hasServing = true;
    }
    // topLayerTag has just been raised, so it names the slot to fill.
    auto* slot = static_cast<engine::Sprite*>(getChildByTag(topLayerTag));
    if (!slot) return;  // the new slots are not laid yet after a serve
    pushHistory(tag);
    slot->setVisible(true);
    slot->setTexture(item.placed);
    // The raise is relative to the slot's own height, so onRedo must subtract the same amount, or
    // the slot would stay too high when it is filled again.
    if (isTopBun) slot->setPositionY(slot->getPositionY() + kTopBunRaise);
    slot->runAction(PlacementPulse());
}

// Expects TapButton to have checked that the row has room. Sides need no bun and share the history
// with the layers, so redo takes both back in the order they were placed.
void BurgerCreatorModeScene::onSideButton(int tag) {
    const catalogue::Ingredient& item = catalogue::at(tag);
    playEffect(item.sound);
    ingredientButtons[static_cast<std::size_t>(tag)]->runAction(ButtonPulse());
    ++topSideTag;
    hasServing = true;
    auto* slot = static_cast<engine::Sprite*>(getChildByTag(topSideTag));
    if (!slot) return;
    pushHistory(tag);
    slot->setVisible(true);
    slot->setTexture(item.placed);
    slot->runAction(PlacementPulse());
}

// --- hints ---

void BurgerCreatorModeScene::showHintFor(int limit) {
    // Below the limit the missing thing is a bun, so the first arrow shows. A filling refused at
    // 113 is over its limit of 112, so the second arrow points to the top bun. A closed burger
    // gets no arrow.
    if (topLayerTag <= limit && !burgerClosed) {
        if (!getChildByTag(kHint1Tag)) HintShow1(0);
    } else if (!burgerClosed) {
        if (!getChildByTag(kHint2Tag)) HintShow2(0);
    }
}

void BurgerCreatorModeScene::HintShow1(float) { showArrow(this, kHint1Tag, 100.0f, 70.0f); }

void BurgerCreatorModeScene::HintShow2(float) { showArrow(this, kHint2Tag, 215.0f, 185.0f); }

// --- the service bell ---

void BurgerCreatorModeScene::onBell() {
    playEffect("service_bell.mp3");
    bellButton->runAction(ButtonPulse());
    // The pressed tag blocks another ring until BtnServiceAnimation restores it after 0.2 s,
    // whether or not there was something to serve.
    bellButton->setTag(kBellPressed);
    bellButton->setTexture(kBellPressedPicture);
    scheduleOnce("BtnServiceAnimation", [this](float dt) { BtnServiceAnimation(dt); }, 0.2f);
    if (hasServing)
        serve();
    else
        showHintFor(kNoLayer);
}

void BurgerCreatorModeScene::serve() {
    hasServing = false;
    historyCount = 0;
    placementHistory.fill(0);
    engine::Node* tray = getChildByTag(trayTag);
    if (!tray) return;

    // The state is cleared at once, while the old nodes are still sliding. counterReady keeps taps
    // out in the meantime, so nothing is placed on a departing slot.
    topLayerTag = kNoLayer;
    topSideTag = kNoSide;
    burgerClosed = false;
    bottomBunPlaced = false;
    counter::slideOut(tray, kServeSlide);
    for (int tag = counter::kFirstLayerSlot; tag <= counter::kLastLayerSlot; ++tag)
        if (engine::Node* slot = getChildByTag(tag)) counter::slideOut(slot, kServeSlide);
    for (int tag = counter::kFirstSideSlot; tag <= counter::kLastSideSlot; ++tag)
        if (engine::Node* slot = getChildByTag(tag)) counter::slideOut(slot, kServeSlide);
    engine::Node* plate = getChildByTag(counter::kBasePlateTag);
    if (plate && plate->isVisible()) counter::slideOut(plate, kServeSlide);

    // The new nodes reuse the tags of the old ones, so both delays outlast the 0.3 s slide;
    // otherwise a lookup by tag could find a node on its way out. Slots come after the tray, so
    // taps count again from about 0.6 s.
    scheduleOnce("platCreate", [this](float dt) { platCreate(dt); }, 0.5f);
    scheduleOnce("BurgerCreate", [this](float dt) { BurgerCreate(dt); }, 0.6f);
    scheduleOnce("DringCreate", [this](float dt) { DringCreate(dt); }, 0.6f);
}

void BurgerCreatorModeScene::BtnServiceAnimation(float) {
    bellButton->setTag(kBellReady);
    bellButton->setTexture(kBellReadyPicture);
}

// --- redo ---

void BurgerCreatorModeScene::onRedo() {
    playEffect("btn.mp3");
    redoButton->runAction(ButtonPulse());
    // The latest entry decides which row gives way. After a bun, a filling and a side, the first
    // redo empties side slot 201 and the second empties layer slot 102.
    const int entry = placementHistory[static_cast<std::size_t>(historyCount)];
    if (entry == 0) return;

    if (entry <= catalogue::kTopBun) {
        engine::Node* slot = getChildByTag(topLayerTag);
        if (slot) {
            // This must run before burgerClosed is cleared below, because the flag tells that the
            // slot was raised.
            if (entry == catalogue::kTopBun && burgerClosed) slot->setPositionY(slot->getPositionY() - kTopBunRaise);
            slot->setVisible(false);
        }
        popHistory();
        burgerClosed = false;
        if (topLayerTag > kNoLayer) {
            --topLayerTag;
            if (topLayerTag <= kNoLayer) bottomBunPlaced = false;
        }
        // A bun taken back leaves the burger open at the bottom: fillings want a bun again,
        // even when another bun lies further down.
        if (entry == catalogue::kBottomBun) bottomBunPlaced = false;
    } else {
        if (engine::Node* slot = getChildByTag(topSideTag)) slot->setVisible(false);
        popHistory();
        if (topSideTag > kNoSide) --topSideTag;
    }
    // With nothing left on the tray, the bell goes back to showing a hint instead of serving.
    if (historyCount == 0) hasServing = false;
}

// --- photo and save ---

void BurgerCreatorModeScene::takePhoto(Capture what) {
    const engine::Size visible = engine::director().getVisibleSize();
    std::shared_ptr<engine::RenderTexture> target =
        engine::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));

    // The picture shows the creation, not the controls. They are back before the frame is drawn.
    std::array<engine::Node*, 7 + catalogue::kCount> controls{pauseButton, photoButton, redoButton, bellButton,
                                                              upperPanel,  lowerPanel,  saveButton};
    // The seven fixed controls fill indexes 0 to 6, so button 1 goes to index 7 and button 18 to
    // index 24, the last one. A new fixed control changes both the array size and this offset.
    for (int i = 1; i <= catalogue::kCount; ++i)
        controls[static_cast<std::size_t>(6 + i)] = ingredientButtons[static_cast<std::size_t>(i)];
    for (engine::Node* control : controls) control->setVisible(false);
    target->begin();
    target->visit(engine::director().getRunningScene());
    target->end();
    for (engine::Node* control : controls) control->setVisible(true);

    // The target keeps itself alive until the callback has run; the callback may come after
    // this layer is gone, so it refers to nothing of it.
    target->saveToFile(kPhotoFile, true, [what](engine::RenderTexture*, const std::string& path, bool saved) {
        engine::log("filepath : %s", path.c_str());
        if (!saved) {
            // No picture to hand over (a full disk, say): the save ends in its failure message,
            // and nothing is offered for sharing.
            if (what == Capture::Gallery) ShowImageDownloaded(false);
            return;
        }
        // The creator keeps no score, so the share call is given 0.
        if (what == Capture::Share)
            NativeInterface::OpenShareActivityWithScore(0);
        else
            NativeInterface::SaveImageToGallery();
    });
}
