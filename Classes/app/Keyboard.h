// Keyboard — the game's keys, the one place that says what each screen does with them.
// Escape (the desktop's keyboard) and Back (a phone's back button, heard everywhere) are the
// screen's way out: in a kitchen or the creator the pause button (and on the pause overlay,
// resume); on mode selection, the calendar and the results screen their back or home button.
// They differ only on the main menu, where Back leaves the game for the background. On the menus
// Enter or Space presses the screen's main button and the arrow keys choose or page; Escape on
// the main menu asks whether to quit. The ingredient buttons' keys are the kitchen's
// (kitchen/PlayKeys.h).
//
// A key does what a tap on its control does, through the same function and the same gates.
// Only desktop sessions deliver the keyboard (engine/keys.h); a phone delivers Back alone.
// Depends on the engine only.
#pragma once

#include <functional>
#include <string>

#include "engine/keys.h"

namespace engine {
class Menu;
class MenuItem;
class Node;
class Sprite;
}  // namespace engine

namespace keyboard {

bool IsWayOut(engine::Key key);              // Escape or Back

// Escape and Back press `item` of `menu` as a tap on it would: nothing while the menu or the
// item is disabled (BindMenuKeys with only a way out).
void EscapePresses(engine::Node* layer, engine::Menu* menu, engine::MenuItem* item);

// The keys of a screen without a kitchen: Escape and Back are `back` (the screen's way out; Back
// is `phoneBack` where that is given, and a key no action takes goes on), Enter and
// Space `main` (its main button), the arrow keys `previous` (Left, Up) and `next` (Right, Down).
// Each says whether it acted; a key left alone, or one whose action cannot act now, goes on to
// whatever lies below. The listener belongs to `layer`, so it hears only while the layer runs
// unpaused. Every screen's keys are bound through here, so they are read in one place.
struct MenuKeys {
    std::function<bool()> back = nullptr;
    std::function<bool()> main = nullptr;
    std::function<bool()> previous = nullptr;
    std::function<bool()> next = nullptr;
    std::function<bool()> phoneBack = nullptr;  // Back, where it differs from Escape (the main menu)
};
void BindMenuKeys(engine::Node* layer, MenuKeys keys);
// A key action that presses `item` of `menu` as a tap on it would: nothing while the menu or the
// item is disabled.
std::function<bool()> Presses(engine::Menu* menu, engine::MenuItem* item);

// A cap naming the key that presses `button` ("Esc", "Enter"), beside it on `side`, a little
// apart, so that it covers nothing of the button's picture (it moves and scales with the button).
// It shows while the player uses mouse and keyboard (engine/keys.h's input kind), on every
// platform, and follows a change: a touch player sees none. Returns the cap (null without a button).
enum class CapSide { Left, Right, Above, Below };
engine::Node* ShowKeyCap(engine::Node* button, const std::string& text, CapSide side);
// The same cap over the top-left corner of a picture of a button (the how-to-play card's
// pictures of the kitchen's buttons, whose letter caps sit there).
engine::Node* ShowKeyCap(engine::Node* button, const std::string& text);
// A screen that shows a cap only at times (the mode selection's chosen mode) says so here; the
// cap then shows while it is wanted and the player uses mouse and keyboard.
void WantKeyCap(engine::Node* cap, bool wanted);
bool DesktopKeys();                          // the player uses mouse and keyboard: keys and caps are for them

// A letter's cap at `button`'s top-left corner (an ingredient button's key), shown as `shown` says;
// KeyLabelOf finds it.
engine::Node* AddLetterCap(engine::Node* button, const std::string& letter, bool shown);

// The key label a button carries (null when it has none); for tests and the tour.
engine::Node* KeyLabelOf(const engine::Node* button);

}  // namespace keyboard
