// The main menu's quit question; see QuitConfirm.h.
#include "menus/QuitConfirm.h"

#include "app/Keyboard.h"
#include "app/Shared.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/touch.h"

namespace {

constexpr const char* kFont = "MyriadPro-Regular.ttf";
constexpr engine::Color3B kVeil{0, 0, 0};
constexpr engine::Color3B kInk{59, 35, 20};

engine::Label* label(engine::Node* parent, const std::string& text, float size, engine::Vec2 at) {
    engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
    l->setPosition(at);
    l->setColor(kInk);
    parent->addChild(l);
    return l;
}

}  // namespace

// The callbacks registered here capture the raw node pointer, and the key caps in `capsBelow` are
// kept as plain pointers too, so those caps must outlive the question: stay() touches them again.
QuitConfirm* QuitConfirm::show(engine::Node* parent, std::function<void()> quit, std::vector<engine::Node*> capsBelow) {
    auto* q = new QuitConfirm();
    q->setName("QuitConfirm");
    q->quit_ = std::move(quit);
    q->capsBelow_ = std::move(capsBelow);
    parent->addChild(q, 1000);
    for (engine::Node* cap : q->capsBelow_) keyboard::WantKeyCap(cap, false);

    // The pause overlay's panel, with the question in it and its two buttons.
    q->panel_ = createSprite(q, "bg_quit.png", kPanelAt, -1, 0);
    // Text and buttons are placed from the panel's centre at y 396: the question at 438, the
    // reassurance at 404, the buttons at 350.
    label(q, "Quit Grillvane?", 30, {kPanelAt.x, kPanelAt.y + 42});
    label(q, "Your progress is saved.", 20, {kPanelAt.x, kPanelAt.y + 8});
    q->quitButton_ = createSprite(q, "btn_quit.png", kQuitAt, -1, 1);
    q->quitButton_->setName("quit");
    q->stayButton_ = createSprite(q, "btn_stay.png", kStayAt, -1, 1);
    q->stayButton_->setName("stay");
    keyboard::ShowKeyCap(q->quitButton_, "Enter", keyboard::CapSide::Below);
    keyboard::ShowKeyCap(q->stayButton_, "Esc", keyboard::CapSide::Below);

    // Escape and the phone's back key both mean staying, Enter means quitting. The previous and
    // next keys do nothing but still report themselves handled, so that they don't move a
    // selection in the menu below.
    keyboard::BindMenuKeys(q, {.back = [q] {
                                   q->stay();
                                   return true;
                               },
                               .main = [q] {
                                   q->quit();
                                   return true;
                               },
                               .previous = [] { return true; },
                               .next = [] { return true; },
                               .phoneBack = [q] {
                                   q->stay();
                                   return true;
                               }});
    // Every touch is its own while it is up; what a tap does is decided where it ends.
    engine::TouchListener listener;
    listener.swallowTouches = true;
    listener.onTouchBegan = [](const engine::Touch&) { return true; };
    listener.onTouchEnded = [q](const engine::Touch& t) {
        const engine::Vec2 p = t.getLocation();
        // The buttons are tested before the panel. A tap on the panel that hits neither button
        // matches no branch, and the question stays open.
        if (q->quitButton_->getBoundingBox().containsPoint(p))
            q->quit();
        else if (q->stayButton_->getBoundingBox().containsPoint(p) || !q->panel_->getBoundingBox().containsPoint(p))
            q->stay();
    };
    engine::touches().addListener(std::move(listener), q);
    return q;
}

// Shares `done_` with stay(), so the first answer wins and a repeated key or tap is ignored. The
// flag is set before `quit_` runs, which also covers a call back into here. The caps below stay
// hidden and the node stays up.
void QuitConfirm::quit() {
    if (done_) return;
    done_ = true;
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    if (quit_) quit_();
}

// Undoes what show() did to the menu: the caps are wanted again, then the node goes. Removal comes
// last, after the final use of the members.
void QuitConfirm::stay() {
    if (done_) return;
    done_ = true;
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    for (engine::Node* cap : capsBelow_) keyboard::WantKeyCap(cap, true);
    removeFromParent();
}

// The veil fills the whole viewport whatever the node's transform, and fades with the node: at
// opacity 0.5 its strength is 0.275.
void QuitConfirm::draw(engine::Renderer& renderer, const engine::Affine&, float opacity) {
    renderer.fillRect(renderer.viewport(), kVeil, 0.55f * opacity);
}
