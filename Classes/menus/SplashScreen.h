// SplashScreen — the first scene: the splash background with the logo at the centre for 1.0 s,
// then the main menu.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

class SplashScreen : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one SplashScreen, or null
    static SplashScreen* create();        // null when the base initialisation fails
    bool init() override;
    static const std::vector<std::string>& Pictures();  // the background and the logo
    const char* typeName() const override { return "SplashScreen"; }

    void Navigation(float dt);            // scheduled 1.0 s after the splash is built: the main menu

private:
    SplashScreen() = default;
};
