// QuitConfirm — the main menu's question before the game is left from the keyboard: "Quit
// Grillvane?" on a panel drawn as the pause overlay's, over a dimmed menu, with a button to quit
// and one to play on, each with the cap of its key for a mouse-and-keyboard player (Enter quits,
// Escape plays on). A tap on a button does what it says, a tap beside the panel plays on. While it
// is up it takes every touch and key, so nothing of the menu below acts, and the caps of the menu
// below are put away. Only a desktop session opens it (Escape on the main menu).
#pragma once

#include <functional>
#include <vector>

#include "engine/node.h"

class QuitConfirm : public engine::Node {
public:
    // Shown over `parent` (the scene, so that it covers the whole design area); `quit` ends the
    // game. `capsBelow` are the key caps of the screen under it: put away while it is up.
    // Returns the node, owned by `parent`.
    static QuitConfirm* show(engine::Node* parent, std::function<void()> quit, std::vector<engine::Node*> capsBelow = {});
    const char* typeName() const override { return "QuitConfirm"; }
    void draw(engine::Renderer& renderer, const engine::Affine& toWorld, float opacity) override;

    void quit();   // what the quit button does
    void stay();   // what the play-on button does: it goes, the menu is as it was

    static constexpr engine::Vec2 kPanelAt{512, 396};
    static constexpr engine::Vec2 kQuitAt{412, 350};
    static constexpr engine::Vec2 kStayAt{612, 350};

    const engine::Sprite* quitButton() const { return quitButton_; }
    const engine::Sprite* stayButton() const { return stayButton_; }

private:
    QuitConfirm() = default;
    std::function<void()> quit_;
    std::vector<engine::Node*> capsBelow_;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* quitButton_ = nullptr;
    engine::Sprite* stayButton_ = nullptr;
    bool done_ = false;
};
