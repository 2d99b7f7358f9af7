// The sprite-creation helper and the pulse animations.
#include "app/Shared.h"

#include <algorithm>
#include <cassert>
#include <limits>

// Builds small scene-graph pieces for the game's scenes and narrows wide sums to int; nothing here
// keeps state between calls.
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, engine::Vec2 position, int tag, int z) {
    assert(parent && "createSprite: pass the node the sprite is added to");
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    sprite->setTag(tag);
    return sprite;
}

engine::ActionPtr ButtonPulse() {
    return engine::Sequence(engine::ScaleTo(0.2f, 0.9f), engine::ScaleTo(0.2f, 1.0f));
}

engine::ActionPtr PlacementPulse() {
    return engine::Sequence(engine::ScaleTo(0.1f, 1.05f), engine::ScaleTo(0.1f, 1.0f));
}

engine::Scene* SceneHolding(engine::Layer* layer) {
    // Initialised gives null when a layer's init fails; stopping here keeps that null out of
    // addChild.
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

// 3000000000 comes back as 2147483647. The explicit long long widens both limits, so the
// comparison runs in 64 bits and the cast always fits.
int SaturatedInt(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
