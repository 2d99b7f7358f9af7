// PauseScene — the pause overlay laid over a kitchen or the creator. Declared here so the
// three openers share one protocol; the full class is built with the menus.
#pragma once

#include "engine/node.h"

class PauseScene : public engine::Layer {
public:
    static PauseScene* create();           // built, not yet added anywhere; null on failure
    const char* typeName() const override { return "PauseScene"; }
};

// The opener protocol shared by the career kitchen, the time-attack kitchen and the creator,
// called from their touch handler when the pause button is hit: plays "btn.mp3", pulses the
// pause button, pauses `gameLayer` (its schedules, actions and touch listener; children keep
// running), sets IsPauseScene, and adds a new PauseScene to `gameLayer` at z 1000.
void OpenPauseOverlay(engine::Layer* gameLayer, engine::Node* pauseButton);
