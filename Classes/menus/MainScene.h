// MainScene — the main menu: the title and four buttons that slide in from below (play, sound
// on/off, rate, more games). The buttons are plain sprites; the layer's one touch listener tests
// them in a fixed order. Play leads to mode selection (LavelScreen) after 1.0 s.
#pragma once

#include "engine/node.h"

namespace engine {
class Sprite;
struct Touch;
}

class MainScene : public engine::Layer {
public:
    static engine::Scene* createScene();  // a new scene holding one MainScene, or null
    static MainScene* create();           // null when the base initialisation fails
    bool init() override;
    void onEnter() override;              // moves the banner to the bottom
    const char* typeName() const override { return "MainScene"; }

    void RedirectLevel(float dt);         // scheduled 1.0 s after play: leaves for mode selection
    bool PressPlay();                     // the play button's press (a tap, Enter or Space); once
    bool AskToQuit();                     // Escape: the quit question over the menu (QuitConfirm)

private:
    MainScene() = default;
    void createButtons();
    bool onTouchBegan(const engine::Touch& touch);

    float fx = 1.0f;  // design width / 1024
    float fy = 1.0f;  // design height / 768
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Node* playCap = nullptr;       // play's "Enter" cap, put away under the quit question
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* rateButton = nullptr;
    engine::Sprite* moreButton = nullptr;
};
