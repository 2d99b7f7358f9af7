// SplashScreen: background and logo at the centre of the design area.
#include "menus/SplashScreen.h"

#include "engine/director.h"
#include "engine/runtime.h"

engine::Scene* SplashScreen::createScene() {
    SplashScreen* layer = SplashScreen::create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

SplashScreen* SplashScreen::create() {
    auto* layer = new SplashScreen();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    return layer;
}

bool SplashScreen::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::director().getWinSize();
    const engine::Vec2 centre{win.width / 2, win.height / 2};

    engine::Sprite* background = engine::Sprite::create("splash_bg.png");
    background->setPosition(centre);
    addChild(background);

    engine::Sprite* logo = engine::Sprite::create("splash_logo.png");
    logo->setPosition(centre);
    logo->setScaleX(0.85f);
    addChild(logo);
    return true;
}
