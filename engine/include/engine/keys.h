// engine/keys.h — key presses and the window's keyboard focus.
//
// Keys are named by where they sit on the keyboard (the US layout's names: Key::Q is the key
// right of Tab whatever the player's layout prints on it); keyLabel gives what the player's
// layout does print. Only a runtime made with RuntimeOptions::desktop hears the platform's
// keyboard; Key::Back (a phone's back button, a keyboard's back key) and the focus changes are
// heard on every platform. Back is not typing: it leaves the keyboard's use as it was. A test
// may inject any key.
//
// A listener belongs to a node. A key press is heard in the order the scene draws the nodes
// from the top down (the node drawn last hears first), by listeners of running, unpaused nodes,
// until one answers true; the scene hears nothing in the first half of a scene fade, nor while a
// scene change waits to be applied. Listeners without a node hear what the scene left
// unanswered, fades or not.
//
// No press is lost while a screen comes in: a press that no listener takes (a screen fading in,
// its controls still coming in or busy, a screen on its way out) is kept and offered again at
// every frame, and at every later press before that one, until a listener takes it; the last
// press of each key is kept, in the order they were pressed, and a press older than kKeptFor is
// dropped, as are all of them when the window loses the focus (the player has left). A listener that wants only presses made while it was there asks pressTime(). The
// function keys are the window's (F11: full screen) and are not kept.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Node;

// The input the player uses: a finger on a touch screen, or a mouse (a touchpad) and a keyboard.
// The last input used decides, so a laptop with a touch screen switches as the player does; the
// game teaches and labels its controls by it (touch words and no key caps for a finger).
enum class InputKind { Touch, MouseAndKeyboard };
const char* inputKindName(InputKind kind);           // "touch", "mouse-and-keyboard"
std::optional<InputKind> inputKindFromName(std::string_view name);

enum class Key {
    Unknown,
    Back,
    Escape, Return, Space, Backspace, Tab, Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

const char* keyName(Key key);                        // "Back", "Escape", "F11", "1", "Q"; "" for Unknown
std::optional<Key> keyFromName(std::string_view name);  // the names above, any letter case

struct KeyListener {
    std::function<bool(Key)> onKeyPressed;           // true: handled, nobody below hears it
    std::function<void(bool inUse)> onKeyboardInUse; // a key press started, a touch ended, keyboard use
    std::function<void()> onFocusLost;               // the window lost the keyboard focus
    std::function<void()> onLayoutChanged;           // the player's keyboard layout changed: labels anew
    std::function<void(InputKind)> onInputKindChanged;  // the player took up the other kind of input
};

class KeyDispatcher {
public:
    KeyDispatcher();
    ~KeyDispatcher();

    // Registers the listener for the node (null: a listener of the whole game); it lives until
    // removed or the node is destroyed.
    KeyListener* addListener(KeyListener listener, Node* node);
    void removeListener(KeyListener* listener);      // harmless when already gone
    void removeListenersFor(Node* node);             //

    // One key press now: marks the keyboard in use (but for Back), offers the kept presses, then
    // the key, as described above. Returns whether a listener handled it (false: it is kept).
    bool dispatchKey(Key key);
    // The runtime's frame step: the kept presses are offered again; those too old are dropped.
    void offerKeptPresses();
    static constexpr double kKeptFor = 1.0;          // seconds a press that nothing took is kept
    std::size_t keptPresses() const;                 // waiting now
    // While a listener hears a press: the game time it was pressed at (earlier than the runtime's
    // time() when it was kept).
    double pressTime() const { return pressTime_; }
    // Tells every listener of a running node (paused ones too, and those of a scene fading in)
    // and the node-less ones when the keyboard comes into use or goes out of it; a touch ends
    // keyboard use.
    void setKeyboardInUse(bool inUse);
    bool keyboardInUse() const { return inUse_; }
    // The window lost the keyboard focus: the listeners of the running scene's unpaused nodes
    // and the node-less ones hear it. During a scene fade it waits for the fade's end, so that
    // the scene the player will come back to is the one told.
    void dispatchFocusLost();
    void deliverWaitingFocusLoss();                  // the runtime's frame step, once a fade is over

    // What the player's keyboard prints on the key (its layout's name), for labels.
    std::string keyLabel(Key key) const;
    // The keyboard layout changed (the platform says so): every listener of a running node, paused
    // or not, and the node-less ones hear it, so that labels show the new layout's names.
    void dispatchLayoutChanged();

    // The kind of input the player uses now. A change is recorded as
    // {"kind":"input","input":NAME} and heard by every listener of a running node (paused ones
    // too, and those of a scene fading in) and the node-less ones; the same kind again is nothing.
    InputKind inputKind() const { return inputKind_; }
    void setInputKind(InputKind kind);

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
    bool offer(Key key);                             // to the listeners, now
    bool inUse_ = false;
    bool focusLossWaiting_ = false;
    double pressTime_ = 0;
    InputKind inputKind_ = InputKind::Touch;
};

}  // namespace engine
