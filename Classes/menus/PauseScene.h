// PauseScene — the pause overlay laid over a kitchen or the creator: retry, resume and home.
// It is not a scene of its own: the paused game layer adds it as a child at z 1000 through
// links::OpenPauseOverlay (app/SceneLinks.h), and it removes itself after resume. Its one-shot schedules run on the
// overlay itself, which stays running while the game layer below is paused.
#pragma once

#include <vector>

#include "app/SceneLinks.h"
#include "engine/node.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemImage;
}

class PauseScene : public engine::Layer {
public:
    static PauseScene* create();           // built, not yet added anywhere; null on failure
    bool init() override;
    const char* typeName() const override { return "PauseScene"; }

    // Button tags.
    static constexpr int kRetryTag = 0;
    static constexpr int kResumeTag = 1;
    static constexpr int kHomeTag = 2;
    static constexpr int kSoundTag = 3;    // the sound switch, below the panel
    static constexpr int kHowToPlayTag = 4; // over a kitchen: the how-to-play card, beside the sound switch

    void SwitchSoundButton();              // the sound switch's callback: music and effects on or off
    void ShowHowToPlay();                  // the how-to-play button's callback: the card over the overlay

    void buttonAction(engine::MenuItem* sender);  // the callback of all three buttons
    void RemoveClass(float dt);            // 0.3 s after resume: shrinks away, resumes the layer below
    void StayOpen();                       // the player left before RemoveClass: the resume is called off
    void Deleteclass(float dt);            // 0.2 s after RemoveClass: removes the overlay

private:
    PauseScene() = default;

    engine::Menu* menu = nullptr;
    engine::MenuItemImage* retryButton = nullptr;
    engine::MenuItemImage* resumeButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* soundButton = nullptr;
    engine::MenuItemImage* howToPlayButton = nullptr;  // over a kitchen only
    void AddHowToPlayButton();
    std::vector<engine::Node*> pausedAlongside_;  // children of the game layer paused with it
    bool resuming_ = false;                // resume pressed, RemoveClass not yet run

    friend void links::OpenPauseOverlay(engine::Layer*, engine::Node*, std::vector<engine::Node*>, bool);
};
