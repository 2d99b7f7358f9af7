// SplashScreen: background and logo at the centre of the design area, then the main menu.
#include "menus/SplashScreen.h"

#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "engine/director.h"
#include "engine/runtime.h"
#include "engine/textures.h"

engine::Scene* SplashScreen::createScene() { return SceneHolding(create()); }

engine::Scene* links::Splash() { return SplashScreen::createScene(); }

const std::vector<std::string>& links::SplashPictures() { return SplashScreen::Pictures(); }

SplashScreen* SplashScreen::create() { return Initialised(new SplashScreen()); }

namespace {
constexpr const char* kBackground = "splash_bg.png";
constexpr const char* kLogo = "splash_logo.png";
}  // namespace

const std::vector<std::string>& SplashScreen::Pictures() {
    static const std::vector<std::string> both{kBackground, kLogo};
    return both;
}

bool SplashScreen::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::director().getWinSize();
    const engine::Vec2 centre{win.width / 2, win.height / 2};

    // Both pictures decoded side by side (at launch the host has had them decoded while it made
    // the window): the player is looking at an empty window meanwhile.
    engine::textures().preload(Pictures());

    engine::Sprite* background = engine::Sprite::create(kBackground);
    background->setPosition(centre);
    addChild(background, 0);

    engine::Sprite* logo = engine::Sprite::create(kLogo);
    logo->setPosition(centre);
    logo->setScale(0.85f, 1.0f);
    addChild(logo, 0);

    scheduleOnce("Navigation", [this](float dt) { Navigation(dt); }, 1.0f);
    return true;
}

void SplashScreen::Navigation(float) {
    if (engine::Scene* next = links::MainMenu()) engine::director().replaceScene(next);
}
