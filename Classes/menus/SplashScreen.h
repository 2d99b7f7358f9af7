// SplashScreen — the first scene: the splash background with the logo at the centre.
#pragma once

#include "engine/node.h"

class SplashScreen : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one SplashScreen, or null
    static SplashScreen* create();        // null when the base initialisation fails
    bool init() override;
    const char* typeName() const override { return "SplashScreen"; }
};
