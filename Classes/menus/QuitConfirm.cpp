// The main menu's quit question; see QuitConfirm.h.
#include "menus/QuitConfirm.h"

#include "app/Keyboard.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/touch.h"

namespace {

constexpr const char* kFont = "MyriadPro-Regular.ttf";
constexpr engine::Color3B kVeil{0, 0, 0};
constexpr engine::Color3B kEdge{59, 35, 20};
constexpr engine::Color3B kPanelColour{255, 243, 214};
constexpr engine::Color3B kQuitColour{232, 69, 58};
constexpr engine::Color3B kStayColour{76, 191, 58};
constexpr engine::Color3B kInk{59, 35, 20};
constexpr engine::Color3B kButtonInk{255, 255, 255};

// Adds the text to `parent`, which then owns it. The label is returned only so that the caller can
// go on to name it.
engine::Label* label(engine::Node* parent, const std::string& text, float size, engine::Vec2 at, engine::Color3B colour) {
    engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
    l->setPosition(at);
    l->setColor(colour);
    parent->addChild(l);
    return l;
}

engine::Vec2 centre(const engine::Rect& r) { return r.centre(); }

}  // namespace

QuitConfirm* QuitConfirm::show(engine::Node* parent, std::function<void()> quit) {
    auto* q = new QuitConfirm();
    q->setName("QuitConfirm");
    q->quit_ = std::move(quit);
    parent->addChild(q, 1000);

    // The texts hang from the panel's edges: its top is 274 + 220 = 494, so the title sits at y
    // 442 and the next line at 402, both above the buttons' top at 374.
    label(q, "Quit Grillvane?", 34, {kPanel.centre().x, kPanel.maxY() - 52}, kInk);
    label(q, "Your progress is saved.", 20, {kPanel.centre().x, kPanel.maxY() - 92}, kInk);
    label(q, "Quit", 28, centre(kQuitButton), kButtonInk)->setName("quit");
    label(q, "Keep playing", 24, centre(kStayButton), kButtonInk)->setName("stay");
    label(q, "Enter quits, Esc keeps playing", 16, {kPanel.centre().x, kPanel.minY() + 14}, kInk);

    // Previous and next do nothing but still return true, so those keys count as handled here.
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
        // Only the end point counts, so a press begun on Quit and let go beside the panel stays. A
        // tap on the panel between the buttons, say at (512, 344), matches neither case and leaves
        // the question up.
        if (kQuitButton.containsPoint(p))
            q->quit();
        else if (kStayButton.containsPoint(p) || !kPanel.containsPoint(p))
            q->stay();
    };
    engine::touches().addListener(std::move(listener), q);
    return q;
}

void QuitConfirm::quit() {
    if (done_) return;
    // Set before the callback runs, so a second key or tap, even one for stay(), does nothing. The
    // node is not removed here.
    done_ = true;
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    if (quit_) quit_();
}

void QuitConfirm::stay() {
    if (done_) return;
    done_ = true;
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    // Comes last because the parent owns the node: no member may be used once it has let go.
    removeFromParent();
}

// Paints back to front, each fill covering part of the one before. The rectangles are fixed and
// the node's transform is ignored, so moving the node would shift neither these boxes nor the
// touch areas.
void QuitConfirm::draw(engine::Renderer& renderer, const engine::Affine&, float opacity) {
    const engine::Rect all = renderer.viewport();
    renderer.fillRect(all, kVeil, 0.55f * opacity);
    constexpr float kEdgeWidth = 5;
    // The edge is a larger rectangle under the panel, 410 by 230 from (307, 269), of which a
    // 5-wide rim stays visible.
    renderer.fillRect({{kPanel.minX() - kEdgeWidth, kPanel.minY() - kEdgeWidth},
                       {kPanel.size.width + 2 * kEdgeWidth, kPanel.size.height + 2 * kEdgeWidth}},
                      kEdge, opacity);
    renderer.fillRect(kPanel, kPanelColour, opacity);
    renderer.fillRect(kQuitButton, kQuitColour, opacity);
    renderer.fillRect(kStayButton, kStayColour, opacity);
}
