// The main menu. Layout positions are given for the 1024 x 768 landscape design and follow the
// design size through fx (x) and fy (y), so a portrait design of 768 x 1024 stretches them.
#include "menus/MainScene.h"

#include <string>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "app/SoundSwitch.h"
#include "bridge/NativeInterface.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/textures.h"
#include "engine/touch.h"
#include "menus/MenuAnimations.h"
#include "menus/MenuLinks.h"
#include "menus/QuitConfirm.h"

namespace {

constexpr float kLayoutWidth = 1024.0f;
constexpr float kLayoutHeight = 768.0f;
constexpr float kStartY = -150.0f;  // every button starts below the bottom edge
constexpr float kRestY = 157.0f;    // where sound, rate and more games come to rest
constexpr float kPlayRestY = 198.0f;

constexpr const char* kBackground = "default_bg.png";
constexpr const char* kTitle = "default_title.png";
constexpr const char* kPlayPicture = "btn_play.png";
constexpr const char* kRatePicture = "btn_rate.png";
constexpr const char* kMorePicture = "btn_more.png";

// Wait `delay`, then slide to `to` in 1.0 s with back in-out easing.
engine::ActionPtr Entrance(float delay, engine::Vec2 to) {
    return engine::Sequence(engine::DelayTime(delay),
                            engine::EaseBackInOut(engine::MoveTo(1.0f, to)));
}

// Sound, rate and more games rock between -10 and +10 degrees, 1.0 s each way.
std::unique_ptr<engine::Action> Rocking() {
    return engine::RepeatForever(
        engine::Sequence(engine::RotateTo(1.0f, -10.0f), engine::RotateTo(1.0f, 10.0f)));
}

// Play rests 4.0 s, then bounces twice to 1.1 x its scale and back.
std::unique_ptr<engine::Action> PlayBounce(float scale) {
    engine::ActionPtr once = engine::Sequence(engine::EaseBounceOut(engine::ScaleTo(0.3f, 1.1f * scale)),
                                              engine::EaseBounceIn(engine::ScaleTo(0.3f, scale)));
    return engine::RepeatForever(
        engine::Sequence(engine::DelayTime(4.0f), engine::Repeat(std::move(once), 2)));
}

// The title breathes: wait 0.5 s, grow to 1.05 x in 0.5 s, spring back in 0.5 s.
std::unique_ptr<engine::Action> TitleBreath(float scale) {
    return engine::RepeatForever(
        engine::Sequence(engine::DelayTime(0.5f), engine::ScaleTo(0.5f, 1.05f * scale),
                         engine::EaseElasticInOut(engine::ScaleTo(0.5f, scale))));
}

}  // namespace

engine::Scene* MainScene::createScene() { return SceneHolding(create()); }

engine::Scene* links::MainMenu() { return MainScene::createScene(); }

MainScene* MainScene::create() { return Initialised(new MainScene()); }

bool MainScene::init() {
    if (!Layer::init()) return false;

    NativeInterface::IsInPlayArea(true);

    // Start from an empty picture cache: drop the cache's references, then whatever no node holds.
    engine::textures().removeAllTextures();
    engine::textures().removeUnusedTextures();
    // Then the menu's own pictures, decoded side by side.
    engine::textures().preload({kBackground, kTitle, kPlayPicture, SoundSwitchPicture(), kRatePicture, kMorePicture});

    const engine::Size design = engine::director().getWinSize();
    fx = design.width / kLayoutWidth;
    fy = design.height / kLayoutHeight;

    NativeInterface::ShowHouseAds();

    background = engine::Sprite::create(kBackground);
    background->setPosition(512 * fx, 384 * fy);
    background->setScale(fx, fy);
    addChild(background, 0);

    title = engine::Sprite::create(kTitle);
    title->setPosition(414 * fx, 502 * fy);
    title->setScale(fx);
    addChild(title, 0);
    title->runAction(TitleBreath(fx));

    createButtons();

    engine::TouchListener listener;
    listener.onTouchBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    listener.onTouchEnded = [this](const engine::Touch& t) { LogTouchEnd(this, t); };
    engine::touches().addListener(std::move(listener), this);
    // The keyboard: Enter or Space plays; Escape asks whether to quit the game. Back is not
    // Escape here: it asks the host to send the game to the background (the player leaves it as
    // they would leave any app; it is not ended).
    keyboard::BindMenuKeys(this, {.back = [this] { return AskToQuit(); },
                                  .main = [this] { return PressPlay(); },
                                  .phoneBack = [] {
                                      NativeInterface::SendToBackground();
                                      return true;
                                  }});
    playCap = keyboard::ShowKeyCap(playButton, "Enter", keyboard::CapSide::Above);

    if (isIphone) {
        setScaleX(0.85f);
        background->setScale(1.2f * fx, fy);
    }
    return true;
}

bool MainScene::PressPlay() {
    if (playButton->getOpacity() != 255) return false;  // play works once per main menu
    NativeInterface::RemoveAdBannerIfExist();
    playButton->setOpacity(254);
    engine::audio().playEffect("btn_play.mp3", false, 1.0f, 0.0f, 1.0f);
    playButton->runAction(MenuPress(fy));
    scheduleOnce("RedirectLevel", [this](float dt) { RedirectLevel(dt); }, 1.0f);
    return true;
}

bool MainScene::AskToQuit() {
    // Once play is pressed the menu is on its way out; the question waits for no one then.
    if (playButton->getOpacity() != 255) return false;
    engine::Node* over = getParent() ? getParent() : this;
    if (over->getChildByName("QuitConfirm")) return true;
    QuitConfirm::show(over, [] { engine::Runtime::current().requestQuit(); }, {playCap});
    return true;
}

void MainScene::createButtons() {
    struct Button {
        engine::Sprite** member;
        const char* picture;
        float x;
        int z;
        float entranceDelay;
        float restY;
    };
    const Button buttons[] = {
        {&playButton, kPlayPicture, 871, 0, 0.7f, kPlayRestY},
        {&soundButton, SoundSwitchPicture(), 108, 20, 0.3f, kRestY},
        {&rateButton, kRatePicture, 282, 0, 0.4f, kRestY},
        {&moreButton, kMorePicture, 456, 20, 0.5f, kRestY},
    };
    for (const Button& b : buttons) {
        engine::Sprite* sprite = engine::Sprite::create(b.picture);
        sprite->setPosition(b.x * fx, kStartY * fy);
        sprite->setScale(fy);
        addChild(sprite, b.z);
        sprite->runAction(Entrance(b.entranceDelay, {b.x * fx, b.restY * fy}));
        sprite->runAction(b.member == &playButton ? PlayBounce(fy) : Rocking());
        *b.member = sprite;
    }
}

void MainScene::onEnter() {
    Layer::onEnter();
    NativeInterface::AddAdBanner(false);
}

bool MainScene::onTouchBegan(const engine::Touch& touch) {
    const engine::Vec2 p = convertToNodeSpace(touch.getLocation());
    // In a portrait or square window the small buttons overlap. A tap goes to the first button
    // it hits, the one drawn on top first (more games and sound lie over rate), and to no other,
    // even when that button is still busy with its entrance or a press.
    engine::Sprite* const touchOrder[] = {moreButton, soundButton, rateButton, playButton};
    engine::Sprite* hit = nullptr;
    for (engine::Sprite* button : touchOrder) {
        if (button->getBoundingBox().containsPoint(p)) {
            hit = button;
            break;
        }
    }
    if (!hit) return true;
    // Sound, rate and more games run only their idle rocking once their entrance is over; a
    // second action is the entrance or a press still running.
    const bool idle = hit->getNumberOfRunningActions() == 1;

    if (hit == playButton) {
        PressPlay();
    } else if (hit == moreButton && idle) {
        engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
        NativeInterface::OpenURL(MoreGamesUrl().c_str());
        moreButton->runAction(MenuPress(fy));
    } else if (hit == rateButton && idle) {
        engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
        NativeInterface::OpenURL(kRateUrl);
        rateButton->runAction(MenuPress(fy));
    } else if (hit == soundButton && idle) {
        engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
        soundButton->runAction(MenuPress(fy));
        SwitchSound();
        soundButton->setTexture(SoundSwitchPicture());
    }
    return true;
}

void MainScene::RedirectLevel(float) {
    NativeInterface::RemoveAdBannerIfExist();
    engine::textures().removeAllTextures();
    if (engine::Scene* next = links::ModeSelection()) engine::director().replaceScene(next);
}
