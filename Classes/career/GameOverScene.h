// GameOverScene — declared here so other scenes can open it; the full class is built in its own work.
#pragma once

#include "engine/node.h"

class GameOverScene : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one GameOverScene, or null
    const char* typeName() const override { return "GameOverScene"; }
};
