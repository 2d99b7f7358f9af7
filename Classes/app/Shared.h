// Helpers every game scene uses: the sprite-creation helper and the two pulse animations.
#pragma once

#include <string>

#include "engine/actions.h"
#include "engine/node.h"

// Creates a sprite from the image file, sets its position, adds it to `parent` at z-order `z`,
// sets its tag and returns it (owned by the parent).
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, engine::Vec2 position, int tag, int z);

// Finishes creating a layer: runs its init and returns it, or frees it and returns null when the
// base initialisation fails. Each scene's create() is `return Initialised(new X());`.
template <class L>
L* Initialised(L* layer) {
    if (layer->init()) return layer;
    delete layer;
    return nullptr;
}

// A new scene holding `layer` as its only child; null when the layer is null.
engine::Scene* SceneHolding(engine::Layer* layer);

// The pulse on a tapped control: scale to 0.9 over 0.2 s, then back to 1.0 over 0.2 s.
engine::ActionPtr ButtonPulse();

// The pulse on a newly placed layer or side: scale to 1.05 over 0.1 s, then back to 1.0 over 0.1 s.
engine::ActionPtr PlacementPulse();

// A sum worked out in 64 bits, held at the ends of the int range instead of wrapping (a signed
// overflow is undefined behaviour). Counters the game keeps across runs grow through this.
int SaturatedInt(long long value);
