// LavelScreen — mode selection: career, time attack, burger creator, and back to the main menu.
// Four image buttons share one callback, buttonAction, which tells them apart by tag and sets
// WhichGames before it builds the next scene.
#pragma once

#include "engine/node.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemImage;
class Sprite;
}

class LavelScreen : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one LavelScreen, or null
    static LavelScreen* create();         // null when the base initialisation fails
    bool init() override;
    const char* typeName() const override { return "LavelScreen"; }

    // Button tags.
    static constexpr int kCareerTag = 0;
    static constexpr int kTimeAttackTag = 1;
    static constexpr int kCreatorTag = 2;
    static constexpr int kBackTag = 3;

    void buttonAction(engine::MenuItem* sender);  // the callback of all four buttons
    // The keyboard's choice among the three modes (0 career, 1 time attack, 2 creator): the one
    // Enter or Space presses, marked by its key cap; Up and Down move it.
    int chosenMode() const { return chosen_; }

private:
    LavelScreen() = default;

    engine::Vec2 touchPoint;  // last touch, in the layer's space; only logged
    engine::Sprite* panel = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItemImage* careerButton = nullptr;
    engine::MenuItemImage* timeAttackButton = nullptr;
    engine::MenuItemImage* creatorButton = nullptr;
    engine::MenuItemImage* backButton = nullptr;
    void choose(int mode);
    int chosen_ = 0;
    engine::Node* chosenCaps_[3] = {nullptr, nullptr, nullptr};
};
