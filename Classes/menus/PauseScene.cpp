// The pause overlay and the protocol that opens it.
#include "menus/PauseScene.h"

#include <cassert>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/Shared.h"
#include "app/SoundSwitch.h"
#include "bridge/NativeInterface.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "kitchen/DayStartCard.h"
#include "menus/MenuAnimations.h"

namespace {
constexpr float kSoundScale = 0.75f;  // the main menu's picture, a size smaller beside the three buttons
constexpr engine::Key kRetryKey = engine::Key::R;
constexpr engine::Key kHomeKey = engine::Key::H;
}  // namespace

PauseScene* PauseScene::create() { return Initialised(new PauseScene()); }

bool PauseScene::init() {
    if (!Layer::init()) return false;

    IsPauseScene = true;

    NativeInterface::IsInPlayArea(false);
    NativeInterface::AddAdMobInterstitial();
    NativeInterface::AddAdBanner(false);

    engine::Sprite* backdrop = engine::Sprite::create("default_bg.png");
    backdrop->setPosition(512, 384);
    if (isIphone) backdrop->setScale(1.2f, 1.0f);
    addChild(backdrop, 0);

    createSprite(this, "bg_pause.png", {512, 411.756f}, 0, 0);

    menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 1);

    auto callback = [this](engine::MenuItem* sender) { buttonAction(sender); };
    auto button = [this, &callback](const char* picture, engine::Vec2 position, int tag) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, callback);
        item->setPosition(position);
        item->setTag(tag);
        menu->addItem(item);
        return item;
    };
    retryButton = button("btn_retry.png", {342, 337.178f}, kRetryTag);
    resumeButton = button("btn_resume.png", {512, 337.178f}, kResumeTag);
    homeButton = button("btn_home.png", {682, 337.178f}, kHomeTag);

    // The main menu's sound switch, so that a player can mute mid-day. It leaves the menu
    // enabled: it may be pressed any number of times before one of the three buttons acts.
    soundButton = engine::MenuItemImage::create(SoundSwitchPicture(), SoundSwitchPicture(),
                                                [this](engine::MenuItem*) { SwitchSoundButton(); });
    soundButton->setPosition(512, 170);
    soundButton->setScale(kSoundScale);
    soundButton->setTag(kSoundTag);
    menu->addItem(soundButton);

    for (engine::Node* b : {retryButton, resumeButton, homeButton}) StartButtonWobble(b);
    // The keyboard: Escape resumes (it paused), R retries, H goes home; each button shows its key
    // above it, in the panel's empty top.
    keyboard::EscapePresses(this, menu, resumeButton);
    engine::KeyListener letters;
    letters.onKeyPressed = [this](engine::Key key) {
        if (key == kRetryKey) return menu->activateItem(retryButton);
        if (key == kHomeKey) return menu->activateItem(homeButton);
        return false;
    };
    engine::keys().addListener(std::move(letters), this);
    keyboard::ShowKeyCap(retryButton, engine::keys().keyLabel(kRetryKey), keyboard::CapSide::Above);
    keyboard::ShowKeyCap(resumeButton, "Esc", keyboard::CapSide::Above);
    keyboard::ShowKeyCap(homeButton, engine::keys().keyLabel(kHomeKey), keyboard::CapSide::Above);

    // Between the resume press and the layer running again the game layer is still paused and
    // hears nothing: a player who leaves then (the window loses the focus, or Escape to pause
    // again) would come back to a day that ran on unseen. The overlay hears it instead and
    // stays open.
    engine::KeyListener leaving;
    leaving.onKeyPressed = [this](engine::Key key) {
        if (key != engine::Key::Escape || !resuming_) return false;
        StayOpen();
        return true;
    };
    leaving.onFocusLost = [this] {
        if (resuming_) StayOpen();
    };
    engine::keys().addListener(std::move(leaving), this);

    // Claims every touch without keeping it from the listeners below; those belong to the paused
    // game layer, which hears nothing while it is paused.
    engine::TouchListener listener;
    listener.swallowTouches = false;
    listener.onTouchBegan = [](const engine::Touch&) { return true; };
    listener.onTouchEnded = [this](const engine::Touch& t) { LogTouchEnd(this, t); };
    engine::touches().addListener(std::move(listener), this);

    engine::log("PauseScene11 date :%d", WhichDate);
    return true;
}

void PauseScene::buttonAction(engine::MenuItem* sender) {
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    // Only the idle wobble may run: a second action is the pulse of an earlier tap.
    if (sender->getNumberOfRunningActions() != 1) return;
    const int tag = sender->getTag();
    if (tag != kRetryTag && tag != kResumeTag && tag != kHomeTag) return;

    NativeInterface::RemoveAdBannerIfExist();
    menu->setEnabled(false);  // one button acts, once
    IsPauseScene = false;
    sender->runAction(MenuPress());

    switch (tag) {
        case kRetryTag:
            if (engine::Scene* next = links::OfMode(WhichGames))
                engine::director().replaceScene(next, engine::Transition::fade(0.5f));
            break;
        case kResumeTag:
            resuming_ = true;
            scheduleOnce("RemoveClass", [this](float dt) { RemoveClass(dt); }, 0.3f);
            break;
        case kHomeTag:
            if (engine::Scene* next = links::ModeSelection())
                engine::director().replaceScene(next, engine::Transition::fade(0.5f));
            break;
    }
}

void PauseScene::SwitchSoundButton() {
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    if (soundButton->getNumberOfRunningActions() != 0) return;  // still pressed from the last tap
    soundButton->runAction(MenuPress(kSoundScale));
    SwitchSound();
    soundButton->getNormalImage()->setTexture(SoundSwitchPicture());
    soundButton->getPressedImage()->setTexture(SoundSwitchPicture());
}

void PauseScene::StayOpen() {
    unschedule("RemoveClass");
    resuming_ = false;
    IsPauseScene = true;
    menu->setEnabled(true);
    NativeInterface::AddAdBanner(false);  // back where an open overlay has it
}

void PauseScene::RemoveClass(float) {
    // From here the game layer runs and hears the player leave itself.
    resuming_ = false;
    IsPauseScene = false;
    runAction(engine::ScaleTo(0.2f, 0.0f));
    NativeInterface::RemoveAdBannerIfExist();
    if (engine::Node* gameLayer = getParent()) gameLayer->resume();
    for (engine::Node* node : pausedAlongside_) node->resume();
    pausedAlongside_.clear();
    scheduleOnce("Deleteclass", [this](float dt) { Deleteclass(dt); }, 0.2f);
}

void PauseScene::Deleteclass(float) { removeFromParentAndCleanup(true); }

void PauseScene::AddHowToPlayButton() {
    constexpr engine::Vec2 kBesideSound{652, 170};
    howToPlayButton = engine::MenuItemImage::create("btn_how_to_play.png", "btn_how_to_play.png",
                                                    [this](engine::MenuItem*) { ShowHowToPlay(); });
    howToPlayButton->setPosition(kBesideSound);
    howToPlayButton->setScale(kSoundScale);
    howToPlayButton->setTag(kHowToPlayTag);
    menu->addItem(howToPlayButton);
}

void PauseScene::ShowHowToPlay() {
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    // Not while a resume, retry or home is under way, nor twice.
    if (resuming_ || !IsPauseScene || howToPlayButton->getNumberOfRunningActions() != 0) return;
    howToPlayButton->runAction(MenuPress(kSoundScale));
    ShowHowToPlayOver(this);
}

void links::OpenPauseOverlay(engine::Layer* gameLayer, engine::Node* pauseButton, std::vector<engine::Node*> alongside,
                      bool howToPlay) {
    assert(gameLayer && "OpenPauseOverlay: pass the game layer that the overlay covers");
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    if (pauseButton) pauseButton->runAction(ButtonPulse());
    gameLayer->pause();
    for (engine::Node* node : alongside) node->pause();
    IsPauseScene = true;
    if (PauseScene* overlay = PauseScene::create()) {
        overlay->pausedAlongside_ = std::move(alongside);
        if (howToPlay) overlay->AddHowToPlayButton();
        gameLayer->addChild(overlay, 1000);
    }
}
