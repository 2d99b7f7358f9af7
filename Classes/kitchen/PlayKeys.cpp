// The kitchens' and the creator's keys; see PlayKeys.h.
#include "kitchen/PlayKeys.h"

#include <algorithm>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/runtime.h"

namespace keyboard {

namespace {

// The two keyboard rows, left to right, for the two rows of buttons, left to right.
constexpr engine::Key kUpperRow[] = {engine::Key::Q, engine::Key::W, engine::Key::E, engine::Key::R, engine::Key::T,
                                     engine::Key::Y, engine::Key::U, engine::Key::I, engine::Key::O};
constexpr engine::Key kLowerRow[] = {engine::Key::A, engine::Key::S, engine::Key::D, engine::Key::F, engine::Key::G,
                                     engine::Key::H, engine::Key::J, engine::Key::K, engine::Key::L};

// The rows come from where the buttons stand: a button's column is the number of buttons of
// its row to its left.
engine::Key KeyByPosition(int index) {
    const engine::Vec2 at = catalogue::at(index).button;
    int column = 0;
    for (int other = 1; other <= catalogue::kCount; ++other) {
        const engine::Vec2 p = catalogue::at(other).button;
        if (p.y == at.y && p.x < at.x) ++column;
    }
    const bool upper = std::any_of(catalogue::kIngredients.begin() + 1, catalogue::kIngredients.end(),
                                   [&](const catalogue::Ingredient& i) { return i.button.y < at.y; });
    return upper ? kUpperRow[column] : kLowerRow[column];
}

}  // namespace

engine::Key IngredientKey(int index) {
    if (index < 1 || index > catalogue::kCount) return engine::Key::Unknown;
    return KeyByPosition(index);
}

int IngredientOfKey(engine::Key key) {
    for (int index = 1; index <= catalogue::kCount; ++index)
        if (IngredientKey(index) == key) return index;
    return 0;
}

void BindPlayKeys(engine::Node* layer, const std::array<engine::Sprite*, catalogue::kCount + 1>& buttons,
                  PlayKeys keys) {
    // A mouse-and-keyboard player sees the keys from the start, so that they know the keys are
    // there; a touch player sees them once they press a key.
    const bool shown = DesktopKeys() || engine::keys().keyboardInUse();
    for (int index = 1; index <= catalogue::kCount; ++index)
        AddLetterCap(buttons[static_cast<std::size_t>(index)], engine::keys().keyLabel(IngredientKey(index)), shown);

    engine::KeyListener listener;
    listener.onKeyPressed = [keys](engine::Key key) {
        if (IsWayOut(key)) {
            keys.pressPause();
            return true;
        }
        const int index = IngredientOfKey(key);
        if (index == 0) return false;
        keys.tap(index);
        return true;
    };
    const auto showCaps = [buttons](bool shown) {
        for (int index = 1; index <= catalogue::kCount; ++index)
            if (engine::Node* cap = KeyLabelOf(buttons[static_cast<std::size_t>(index)])) cap->setVisible(shown);
    };
    listener.onKeyboardInUse = [showCaps](bool inUse) {
        if (DesktopKeys()) return;  // shown all along
        showCaps(inUse);
    };
    listener.onInputKindChanged = [showCaps](engine::InputKind) { showCaps(DesktopKeys() || engine::keys().keyboardInUse()); };
    listener.onFocusLost = [keys] { keys.requestPause(); };
    // The caps show what the player's layout prints on each key, whatever layout that is now.
    listener.onLayoutChanged = [buttons] {
        for (int index = 1; index <= catalogue::kCount; ++index)
            if (engine::Node* cap = KeyLabelOf(buttons[static_cast<std::size_t>(index)]))
                for (engine::Node* child : cap->getChildren())
                    if (auto* letter = dynamic_cast<engine::Label*>(child)) letter->setString(engine::keys().keyLabel(IngredientKey(index)));
    };
    engine::keys().addListener(std::move(listener), layer);
}

}  // namespace keyboard
