// Key presses and keyboard focus; see engine/keys.h.
#include "engine/keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "listener_order.h"
#include "listener_registry.h"
#include "platform.h"

namespace engine {

namespace {

struct Named {
    Key key;
    const char* name;
};
// Both lookups take the first match, so a key needs a single row here. Names must also differ by
// more than case, since keyFromName ignores it.
constexpr std::array kNames{
    Named{Key::Back, "Back"}, Named{Key::Escape, "Escape"}, Named{Key::Return, "Return"}, Named{Key::Space, "Space"},
    Named{Key::Backspace, "Backspace"}, Named{Key::Tab, "Tab"}, Named{Key::Left, "Left"},
    Named{Key::Right, "Right"}, Named{Key::Up, "Up"}, Named{Key::Down, "Down"},
    Named{Key::F1, "F1"}, Named{Key::F2, "F2"}, Named{Key::F3, "F3"}, Named{Key::F4, "F4"},
    Named{Key::F5, "F5"}, Named{Key::F6, "F6"}, Named{Key::F7, "F7"}, Named{Key::F8, "F8"},
    Named{Key::F9, "F9"}, Named{Key::F10, "F10"}, Named{Key::F11, "F11"}, Named{Key::F12, "F12"},
    Named{Key::Num0, "0"}, Named{Key::Num1, "1"}, Named{Key::Num2, "2"}, Named{Key::Num3, "3"},
    Named{Key::Num4, "4"}, Named{Key::Num5, "5"}, Named{Key::Num6, "6"}, Named{Key::Num7, "7"},
    Named{Key::Num8, "8"}, Named{Key::Num9, "9"},
    Named{Key::A, "A"}, Named{Key::B, "B"}, Named{Key::C, "C"}, Named{Key::D, "D"}, Named{Key::E, "E"},
    Named{Key::F, "F"}, Named{Key::G, "G"}, Named{Key::H, "H"}, Named{Key::I, "I"}, Named{Key::J, "J"},
    Named{Key::K, "K"}, Named{Key::L, "L"}, Named{Key::M, "M"}, Named{Key::N, "N"}, Named{Key::O, "O"},
    Named{Key::P, "P"}, Named{Key::Q, "Q"}, Named{Key::R, "R"}, Named{Key::S, "S"}, Named{Key::T, "T"},
    Named{Key::U, "U"}, Named{Key::V, "V"}, Named{Key::W, "W"}, Named{Key::X, "X"}, Named{Key::Y, "Y"},
    Named{Key::Z, "Z"},
};

// The size check comes first because std::equal reads as many characters of b as a has. The casts
// keep std::tolower defined for bytes above 127, where char may be negative.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// A key missing from the table gives an empty string, not null, so keyLabel can build a
// std::string from the result.
const char* keyName(Key key) {
    for (const Named& n : kNames)
        if (n.key == key) return n.name;
    return "";
}

// Case does not matter: "escape" and "ESCAPE" both give Key::Escape. An unknown or empty name
// gives nullopt.
std::optional<Key> keyFromName(std::string_view name) {
    for (const Named& n : kNames)
        if (sameLetters(n.name, name)) return n.key;
    return std::nullopt;
}

struct KeyDispatcher::Impl : ListenerRegistry<KeyListener> {
    struct Kept {
        Key key;
        double at;  // game time it was pressed
    };
    std::vector<Kept> kept;  // in the order pressed, one per key
    // Set while offerKeptPresses runs its loop, so that a dispatchKey made by a listener inside it
    // does not start a second loop over the same presses.
    bool offeringKept = false;

    // The running scene's entries, top-most first, then the node-less ones in registration order.
    std::vector<Entry*> hearingOrder(bool withScene) const {
        std::vector<Entry*> order;
        if (withScene)
            if (Scene* scene = Runtime::current().director().getRunningScene()) collectInDrawOrder(scene, byNode, order);
        // Entries were collected in draw order, so the last drawn is the top-most. Reversing
        // before the node-less ones are added leaves those in their own order: A drawn, then B,
        // with a node-less C, gives B, A, C.
        std::reverse(order.begin(), order.end());
        for (const auto& e : entries)
            if (!e->node) order.push_back(e.get());
        return order;
    }
    // Checked just before each call and not when the order is built, because a listener called
    // earlier in the round may have removed, stopped or paused this one.
    static bool awake(const Entry* e) {
        return !e->dead && (!e->node || (e->node->isRunning() && !e->node->isPaused()));
    }
};

KeyDispatcher::KeyDispatcher() : impl_(std::make_unique<Impl>()) {}
KeyDispatcher::~KeyDispatcher() = default;

KeyListener* KeyDispatcher::addListener(KeyListener listener, Node* node) { return impl_->add(std::move(listener), node); }

void KeyDispatcher::removeListener(KeyListener* listener) { impl_->remove(listener); }

void KeyDispatcher::removeListenersFor(Node* node) { impl_->removeFor(node); }

namespace {
// The window's keys, answered by the runtime when the game leaves them (F11: full screen).
bool isWindowKey(Key key) { return key >= Key::F1 && key <= Key::F12; }

// A press for the scene would reach a screen that cannot take it yet, or one on its way out.
bool sceneHearsNow() {
    const Director& director = Runtime::current().director();
    return director.takesInput() && !director.isChangePending();
}
}  // namespace

// The first listener to return true ends the round and the rest do not hear the key. While the
// scene cannot hear, the node-less listeners are still asked.
bool KeyDispatcher::offer(Key key) {
    Impl& d = *impl_;
    ++d.depth;
    bool handled = false;
    for (Impl::Entry* e : d.hearingOrder(sceneHearsNow())) {
        if (!Impl::awake(e) || !e->listener.onKeyPressed) continue;
        if (e->listener.onKeyPressed(key)) {
            handled = true;
            break;
        }
    }
    --d.depth;
    d.sweep();
    return handled;
}

bool KeyDispatcher::dispatchKey(Key key) {
    if (key != Key::Back) setKeyboardInUse(true);
    offerKeptPresses();  // the older presses first
    Impl& d = *impl_;
    const double now = Runtime::current().time();
    // Taking out the older press of this key also moves it to the end: with Left, Right kept, an
    // unhandled new Left leaves Right, Left.
    std::erase_if(d.kept, [key](const Impl::Kept& k) { return k.key == key; });  // this one is the last
    // Set after the kept presses are offered, since that loop puts their own, older times here.
    pressTime_ = now;
    const bool handled = offer(key);
    if (!handled && !isWindowKey(key)) d.kept.push_back({key, now});
    return handled;
}

void KeyDispatcher::offerKeptPresses() {
    Impl& d = *impl_;
    if (d.offeringKept) return;  // a listener pressing a key while it hears a kept one
    const double now = Runtime::current().time();
    // The small margin absorbs rounding in the subtraction, so a press exactly kKeptFor old is
    // still offered.
    std::erase_if(d.kept, [now](const Impl::Kept& k) { return now - k.at > kKeptFor + 1e-9; });
    d.offeringKept = true;
    // In order; once one of them asks for a new screen, the rest wait for it.
    for (std::size_t i = 0; i < d.kept.size() && sceneHearsNow();) {
        // A copy, because the listeners called by offer may change the list and leave a reference
        // dangling.
        const Impl::Kept k = d.kept[i];
        pressTime_ = k.at;
        if (offer(k.key)) {
            // Found by key and time, not by index, as the list may have changed during the offer.
            // The next press moves into this place, so i stays.
            std::erase_if(d.kept, [&k](const Impl::Kept& other) { return other.key == k.key && other.at == k.at; });
        } else {
            // Nobody took it: it stays in the list for a later call, until it is too old.
            ++i;
        }
    }
    d.offeringKept = false;
}

std::size_t KeyDispatcher::keptPresses() const { return impl_->kept.size(); }

void KeyDispatcher::setKeyboardInUse(bool inUse) {
    if (inUse == inUse_) return;
    // Stored before the listeners are told, so one that sets the same value again returns at once
    // instead of starting another round.
    inUse_ = inUse;
    Impl& d = *impl_;
    ++d.depth;
    // Every running node, the scene fading in as well as the one on screen.
    std::vector<Impl::Entry*> order;
    // The loop below runs over this copy, so a listener that registers another does not disturb
    // it; the new one is not told in this round. Unlike awake(), the check there lets paused nodes
    // hear.
    for (const auto& e : d.entries) order.push_back(e.get());
    for (Impl::Entry* e : order)
        if (!e->dead && e->listener.onKeyboardInUse && (!e->node || e->node->isRunning())) e->listener.onKeyboardInUse(inUse);
    --d.depth;
    d.sweep();
}

const char* inputKindName(InputKind kind) {
    switch (kind) {
        case InputKind::Touch: return "touch";
        case InputKind::MouseAndKeyboard: return "mouse-and-keyboard";
    }
    return "";
}

std::optional<InputKind> inputKindFromName(std::string_view name) {
    // Unlike key names, these must match exactly, case included. A new kind has to be added to
    // this list as well as to the switch above.
    for (InputKind kind : {InputKind::Touch, InputKind::MouseAndKeyboard})
        if (name == inputKindName(kind)) return kind;
    return std::nullopt;
}

void KeyDispatcher::setInputKind(InputKind kind) {
    if (kind == inputKind_) return;
    inputKind_ = kind;
    // Recorded ahead of the calls, so the change stands before any events the listeners record.
    // Without a runtime the listeners are still told.
    if (Runtime::exists()) Runtime::current().events().record({{"kind", "input"}, {"input", inputKindName(kind)}});
    Impl& d = *impl_;
    ++d.depth;
    std::vector<Impl::Entry*> order;
    for (const auto& e : d.entries) order.push_back(e.get());
    for (Impl::Entry* e : order)
        if (!e->dead && e->listener.onInputKindChanged && (!e->node || e->node->isRunning())) e->listener.onInputKindChanged(kind);
    --d.depth;
    d.sweep();
}

void KeyDispatcher::dispatchLayoutChanged() {
    Impl& d = *impl_;
    ++d.depth;
    std::vector<Impl::Entry*> order;
    for (const auto& e : d.entries) order.push_back(e.get());
    for (Impl::Entry* e : order)
        if (!e->dead && e->listener.onLayoutChanged && (!e->node || e->node->isRunning())) e->listener.onLayoutChanged();
    --d.depth;
    d.sweep();
}

void KeyDispatcher::dispatchFocusLost() {
    impl_->kept.clear();  // made for a screen the player has now left
    // During a transition the loss is only noted, and several losses in one transition become a
    // single delivery by deliverWaitingFocusLoss.
    if (Runtime::current().director().isInTransition()) {
        focusLossWaiting_ = true;
        return;
    }
    // Cleared before the listeners run, so a new loss noted during their calls is not wiped out.
    focusLossWaiting_ = false;
    Impl& d = *impl_;
    ++d.depth;
    // The scene's listeners are included even when a change of scene is pending, where a key press
    // would pass them by.
    for (Impl::Entry* e : d.hearingOrder(true))
        if (Impl::awake(e) && e->listener.onFocusLost) e->listener.onFocusLost();
    --d.depth;
    d.sweep();
}

void KeyDispatcher::deliverWaitingFocusLoss() {
    if (focusLossWaiting_ && !Runtime::current().director().isInTransition()) dispatchFocusLost();
}

// The platform's own label wins; the table's name stands in when it has none, and a key unknown to
// both gives an empty string.
std::string KeyDispatcher::keyLabel(Key key) const {
    std::string label = platform().keyLabel(key);
    return label.empty() ? keyName(key) : label;
}

}  // namespace engine
