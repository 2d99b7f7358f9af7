// QuitConfirm — the main menu's question before the game is left from the keyboard: "Quit
// Grillvane?" over a dimmed menu, with a button to quit and one to stay. Enter or Space quits,
// Escape stays; a tap on a button does what it says, a tap beside the panel stays. While it is
// up it takes every touch and key, so nothing of the menu below acts. Only a desktop session
// opens it (Escape on the main menu).
#pragma once

#include <functional>

#include "engine/node.h"

class QuitConfirm : public engine::Node {
public:
    // Shown over `parent` (the scene, so that it covers the whole design area); `quit` ends the
    // game. Returns the node, owned by `parent`.
    static QuitConfirm* show(engine::Node* parent, std::function<void()> quit);
    const char* typeName() const override { return "QuitConfirm"; }
    void draw(engine::Renderer& renderer, const engine::Affine& toWorld, float opacity) override;

    void quit();   // what the quit button does
    void stay();   // what the stay button does: it goes, the menu is as it was

    static constexpr engine::Rect kPanel{{312, 274}, {400, 220}};
    static constexpr engine::Rect kQuitButton{{340, 314}, {160, 60}};
    static constexpr engine::Rect kStayButton{{524, 314}, {160, 60}};

private:
    QuitConfirm() = default;
    std::function<void()> quit_;
    bool done_ = false;
};
