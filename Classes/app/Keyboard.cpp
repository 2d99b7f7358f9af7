// The desktop game's keys; see Keyboard.h.
#include "app/Keyboard.h"

#include <algorithm>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/runtime.h"

namespace keyboard {

namespace {

constexpr const char* kCapPicture = "key_cap.png";
constexpr const char* kWideCapPicture = "key_cap_wide.png";  // for a word ("Esc", "Enter")
constexpr const char* kCapName = "key";           // the cap's name on its button
constexpr const char* kFont = "MyriadPro-Regular.ttf";
constexpr int kCapZ = 10;

}  // namespace

// A dark cap with the key's letter, at the button's top-left corner.
engine::Node* AddLetterCap(engine::Node* button, const std::string& letter, bool shown) {
    engine::Sprite* cap = engine::Sprite::create(kCapPicture);
    cap->setName(kCapName);
    const engine::Size size = button->getContentSize();
    cap->setPosition(size.width * 0.16f, size.height * 0.84f);
    cap->setVisible(shown);
    engine::Label* label = engine::Label::createWithTTF(letter, kFont, 20);
    const engine::Size capSize = cap->getContentSize();
    label->setPosition(capSize.width / 2, capSize.height / 2 + 2);
    cap->addChild(label);
    button->addChild(cap, kCapZ);
    return cap;
}

bool IsWayOut(engine::Key key) { return key == engine::Key::Escape || key == engine::Key::Back; }

std::function<bool()> Presses(engine::Menu* menu, engine::MenuItem* item) {
    // A menu that cannot act lets the key go on, as a tap on it would reach the layer below.
    return [menu, item] { return menu->activateItem(item); };
}

void BindMenuKeys(engine::Node* layer, MenuKeys keys) {
    engine::KeyListener listener;
    listener.onKeyPressed = [keys = std::move(keys)](engine::Key key) {
        auto run = [](const std::function<bool()>& action) { return action && action(); };
        switch (key) {
            case engine::Key::Escape: return run(keys.back);
            case engine::Key::Back: return run(keys.phoneBack ? keys.phoneBack : keys.back);
            case engine::Key::Return:
            case engine::Key::Space: return run(keys.main);
            case engine::Key::Left:
            case engine::Key::Up: return run(keys.previous);
            case engine::Key::Right:
            case engine::Key::Down: return run(keys.next);
            default: return false;
        }
    };
    engine::keys().addListener(std::move(listener), layer);
}

void EscapePresses(engine::Node* layer, engine::Menu* menu, engine::MenuItem* item) {
    BindMenuKeys(layer, {.back = Presses(menu, item)});
}

bool DesktopKeys() { return engine::keys().inputKind() == engine::InputKind::MouseAndKeyboard; }

namespace {

// A cap naming a key. Its picture and word are made the first time it shows, so a touch player's
// screens load neither; it shows while its screen wants it (the mode selection hides all but the
// chosen mode's) and the player uses mouse and keyboard.
class KeyCap : public engine::Sprite {
public:
    static KeyCap* create(std::string text) {
        auto* cap = new KeyCap();
        cap->text_ = std::move(text);
        cap->setName(kCapName);
        return cap;
    }
    void want(bool wanted) {
        wanted_ = wanted;
        update();
    }
    void update() {
        const bool shown = wanted_ && DesktopKeys();
        if (shown) dress();
        setVisible(shown);
    }

private:
    void dress() {
        if (!getTextureFile().empty()) return;
        // One letter (in any script: UTF-8 lead bytes are counted) takes a letter's cap, a word the wide one.
        const auto letters = std::count_if(text_.begin(), text_.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        setTexture(letters == 1 ? kCapPicture : kWideCapPicture);
        engine::Label* label = engine::Label::createWithTTF(text_, kFont, 18);
        const engine::Size capSize = getContentSize();
        label->setPosition(capSize.width / 2, capSize.height / 2 + 1);
        const float room = capSize.width * 0.84f;
        if (label->getContentSize().width > room) label->setScale(room / label->getContentSize().width);
        addChild(label);
    }

    std::string text_;
    bool wanted_ = true;
};

}  // namespace


namespace {

constexpr float kCapGap = 6;  // between a cap and its button

engine::Node* AddKeyCap(engine::Node* button, const std::string& text, engine::Vec2 at, engine::Vec2 anchor) {
    if (!button) return nullptr;
    KeyCap* cap = KeyCap::create(text);
    cap->setAnchorPoint(anchor);
    cap->setPosition(at);
    button->addChild(cap, kCapZ);
    cap->update();
    // A finger puts the caps away, a mouse or a key brings them back.
    engine::KeyListener listener;
    listener.onInputKindChanged = [cap](engine::InputKind) { cap->update(); };
    engine::keys().addListener(std::move(listener), cap);
    return cap;
}

}  // namespace

engine::Node* ShowKeyCap(engine::Node* button, const std::string& text, CapSide side) {
    if (!button) return nullptr;
    const engine::Size size = button->getContentSize();
    switch (side) {
        case CapSide::Left: return AddKeyCap(button, text, {-kCapGap, size.height / 2}, {1, 0.5f});
        case CapSide::Right: return AddKeyCap(button, text, {size.width + kCapGap, size.height / 2}, {0, 0.5f});
        case CapSide::Above: return AddKeyCap(button, text, {size.width / 2, size.height + kCapGap}, {0.5f, 0});
        case CapSide::Below: return AddKeyCap(button, text, {size.width / 2, -kCapGap}, {0.5f, 1});
    }
    return nullptr;
}

engine::Node* ShowKeyCap(engine::Node* button, const std::string& text) {
    if (!button) return nullptr;
    const engine::Size size = button->getContentSize();
    return AddKeyCap(button, text, {size.width * 0.12f, size.height * 0.88f}, {0.5f, 0.5f});
}

void WantKeyCap(engine::Node* cap, bool wanted) {
    if (auto* keyCap = dynamic_cast<KeyCap*>(cap)) keyCap->want(wanted);
}

engine::Node* KeyLabelOf(const engine::Node* button) { return button ? button->getChildByName(kCapName) : nullptr; }

}  // namespace keyboard
