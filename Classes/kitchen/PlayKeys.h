// PlayKeys — the keys of the kitchens and the creator. Each of the eighteen ingredient buttons
// has a key, the keyboard's Q..O row for the upper row of buttons and its A..L row for the lower
// one, and shows it on the button (for a mouse-and-keyboard player from the start), in the letter
// the player's keyboard layout prints on that key. Escape and Back press the pause button.
// A key does what a tap on its button does, through the same function and the same gates.
// Depends on the engine, app/Keyboard.h and the ingredient catalogue.
#pragma once

#include <array>
#include <functional>

#include "app/Keyboard.h"
#include "engine/keys.h"
#include "kitchen/Catalogue.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace keyboard {

engine::Key IngredientKey(int index);        // the key of catalogue index 1..18; Unknown otherwise
int IngredientOfKey(engine::Key key);        // the catalogue index of a key; 0 for none

// Escape and Back call `pressPause` (the pause button's own tap), the window losing the keyboard
// focus `requestPause` (pausing as the button would, whatever its pulse), an ingredient key
// `tap(index)` (that button's tap). Each button gets its key label, shown while the keyboard is in
// use.
struct PlayKeys {
    std::function<void()> pressPause;
    std::function<void()> requestPause;
    std::function<void(int index)> tap;
};
void BindPlayKeys(engine::Node* layer, const std::array<engine::Sprite*, catalogue::kCount + 1>& buttons,
                  PlayKeys keys);

}  // namespace keyboard
