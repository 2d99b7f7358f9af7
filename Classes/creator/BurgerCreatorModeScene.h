// BurgerCreatorModeScene — declared here so other scenes can open it; the full class is built in its own work.
#pragma once

#include "engine/node.h"

class BurgerCreatorModeScene : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one BurgerCreatorModeScene, or null
    const char* typeName() const override { return "BurgerCreatorModeScene"; }
};
