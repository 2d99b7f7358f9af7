// LavelScreen — declared here so other scenes can open it; the full class is built in its own work.
#pragma once

#include "engine/node.h"

class LavelScreen : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one LavelScreen, or null
    const char* typeName() const override { return "LavelScreen"; }
};
