// engine/src/kept_layer.cpp — pictures and texts drawn into a kept picture, drawn again where
// they change; buttons and the like drawn over it.
//
// The picture is a render target of the frame's pixels for the design area. Each frame the kept
// children are walked in draw order and every node's draw state (its transform to the world,
// size, opacity, tint, picture or text, flips, whether it shows) is hashed, with the pixel
// rectangle it draws into. Against the walk the picture was last drawn from:
//   - the same nodes in the same order, a few changed: the rectangles of the changed ones, as
//     they were and as they are, are drawn again. Each is drawn into a scratch target whose
//     viewport puts the design area where it lies in the frame (the draws keep their pixels, the
//     scratch's edges clip them), then copied into the kept picture;
//   - nodes added, removed, reordered, or hidden or shown with children of their own, a changed
//     frame size, lost target pixels, or more than half of it changed: all of it is drawn again.
// Every redraw starts from opaque black, as the frame does, so the picture is opaque and the
// frame copies it without blending (and skips its own clear under it). The children that are not
// kept are then drawn over it, in their order, once the rectangles they draw into are known to
// miss everything kept after them.
#include "engine/kept_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/textures.h"
#include "frame_changes.h"
#include "node_access.h"

namespace engine {
namespace {

constexpr int kPad = 2;              // pixels around a node's box that a blend's rounding may reach
constexpr int kScratchStep = 64;     // the scratch target grows in steps of this many pixels
constexpr double kWholeShare = 0.5;  // more changed than this share of the picture: draw it all
constexpr std::uint64_t kHidden = 1;  // the hash of a node that shows nothing, its children neither

// What a kept node draws and where, as one walk saw it.
struct Seen {
    Node* node = nullptr;
    std::uint64_t hash = 0;
    PixelRect px{0, 0, 0, 0};  // in the picture's pixels, clipped to it; empty: nothing seen
    Affine toWorld;           // what its draw() is given
    float opacity = 0;
    bool draws = false;       // a sprite or label that shows
};

// A child drawn over the kept picture: where it comes in the draw order, where it draws.
struct Over {
    Node* node = nullptr;
    std::size_t keptBefore = 0;  // how many walk entries come before it
    std::vector<PixelRect> px;
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
std::uint64_t bitsOf(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}


// Kept kinds: plain nodes and layers draw nothing of their own, sprites a picture, labels a
// text, and the walk sees all of it. Menus and their items draw only through their children.
enum class Kind { Nothing, Sprite, Label, Other };
Kind keptKind(const Node& n) {
    const std::type_info& t = typeid(n);
    if (t == typeid(Node) || t == typeid(Layer)) return Kind::Nothing;
    if (t == typeid(Sprite)) return Kind::Sprite;
    if (t == typeid(Label)) return Kind::Label;
    return Kind::Other;
}
bool drawsOnlyChildren(const Node& n) {
    const std::type_info& t = typeid(n);
    return keptKind(n) == Kind::Nothing || t == typeid(Menu) || t == typeid(MenuItem) || t == typeid(MenuItemImage);
}

}  // namespace

struct KeptLayer::Impl {
    std::shared_ptr<Texture> picture;  // the kept pixels, pixelW x pixelH
    std::shared_ptr<Texture> scratch;  // for drawing a rectangle again
    bool valid = false;                // the picture shows what `seen` describes
    int pixelW = 0, pixelH = 0;
    Size design;
    float sx = 1, sy = 1;              // design to the picture's pixels, as the renderer maps the frame
    std::uint64_t losses = 0;          // the renderer's target losses when it was drawn
    std::vector<Seen> seen, walk;      // the walk the picture was drawn from, and this frame's
    std::vector<Over> over;            // this frame's children drawn over it

    PixelRect pixelsOf(const Rect& box) const {
        const float x0 = box.minX() * sx, x1 = box.maxX() * sx;
        const float y0 = (design.height - box.maxY()) * sy, y1 = (design.height - box.minY()) * sy;
        if (!(x1 > x0) || !(y1 > y0)) return {0, 0, 0, 0};
        const float lx = std::max(std::floor(x0) - float(kPad), 0.0f);
        const float ly = std::max(std::floor(y0) - float(kPad), 0.0f);
        const float hx = std::min(std::ceil(x1) + float(kPad), float(pixelW));
        const float hy = std::min(std::ceil(y1) + float(kPad), float(pixelH));
        if (hx <= lx || hy <= ly) return {0, 0, 0, 0};
        return {int(lx), int(ly), int(hx - lx), int(hy - ly)};
    }

    // Walks `n` in the order Node::visit draws it (its children below it, itself, the others);
    // false when something in it is not of a kept kind.
    bool look(Node& n, const Affine& parentToWorld, float parentOpacity) {
        Seen s;
        s.node = &n;
        if (!n.isVisible()) {
            s.hash = kHidden;
            walk.push_back(s);
            return true;
        }
        const Kind kind = keptKind(n);
        if (kind == Kind::Other) return false;
        s.toWorld = n.nodeToParentTransform().then(parentToWorld);
        s.opacity = parentOpacity * (float(n.getOpacity()) / 255.0f);
        if (kind != Kind::Nothing && s.opacity > 0.0f) {
            const Affine& t = s.toWorld;
            const Size size = n.getContentSize();
            std::uint64_t h = 2;
            for (float f : {t.a, t.b, t.c, t.d, t.tx, t.ty, size.width, size.height, s.opacity}) h = mix(h, bitsOf(f));
            const Color3B c = n.getColor();
            h = mix(h, (std::uint64_t(c.r) << 16) | (std::uint64_t(c.g) << 8) | c.b);
            if (kind == Kind::Sprite) {
                const auto& sprite = static_cast<const Sprite&>(n);
                h = mix(h, std::uint64_t(reinterpret_cast<std::uintptr_t>(sprite.getTexture().get())));
                h = mix(h, (sprite.isFlippedX() ? 1u : 0u) | (sprite.isFlippedY() ? 2u : 0u));
            } else {
                // A label's font is its own from its creation; its text may change.
                h = mix(h, std::hash<std::string>{}(static_cast<const Label&>(n).getString()));
            }
            s.hash = h;
            s.px = pixelsOf(t.boundsOf(size));
            s.draws = !s.px.empty();
        }
        const std::vector<Node*>& kids = NodeAccess::drawOrder(n);
        std::size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
            if (!look(*kids[i], s.toWorld, s.opacity)) return false;
        const Affine toWorld = s.toWorld;
        const float opacity = s.opacity;
        walk.push_back(s);
        for (; i < kids.size(); ++i)
            if (!look(*kids[i], toWorld, opacity)) return false;
        return true;
    }

    // The rectangles a child drawn over the picture may draw into.
    void reach(const Node& n, const Affine& parentToWorld, std::vector<PixelRect>& out) const {
        if (!n.isVisible()) return;
        const Affine toWorld = n.nodeToParentTransform().then(parentToWorld);
        if (!drawsOnlyChildren(n)) {
            const PixelRect r = pixelsOf(toWorld.boundsOf(n.getContentSize()));
            if (!r.empty()) out.push_back(r);
        }
        for (const Node* child : NodeAccess::drawOrder(n)) reach(*child, toWorld, out);
    }

    // Whether every child drawn over the picture misses everything kept that comes after it.
    bool overDrawnInOrder() const {
        for (const Over& o : over)
            for (std::size_t i = o.keptBefore; i < walk.size(); ++i) {
                if (!walk[i].draws) continue;
                for (const PixelRect& r : o.px)
                    if (meets(r, walk[i].px)) return false;
            }
        return true;
    }

    // The rectangles that changed since `seen`, merged; false when all of it is to be drawn.
    bool changes(std::vector<PixelRect>& out) const {
        if (walk.size() != seen.size()) return false;
        out.clear();
        for (std::size_t i = 0; i < walk.size(); ++i) {
            const Seen& now = walk[i];
            const Seen& was = seen[i];
            if (now.node != was.node) return false;
            if (now.hash == was.hash && now.px == was.px) continue;
            out.push_back(unionOf(now.px, was.px));
        }
        out = mergedRects(std::move(out));
        double area = 0;
        for (const PixelRect& r : out) area += double(r.w) * double(r.h);
        return area <= kWholeShare * double(pixelW) * double(pixelH);
    }
};

KeptLayer::KeptLayer() : impl_(std::make_unique<Impl>()) {}
KeptLayer::~KeptLayer() = default;

KeptLayer* KeptLayer::create() {
    auto* layer = new KeptLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    return layer;
}

void KeptLayer::visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity) {
    if (!isVisible()) return;
    Impl& m = *impl_;
    auto direct = [&] {
        m.valid = false;
        ++counts_.direct;
        Node::visit(renderer, parentToWorld, parentOpacity);
    };
    const float opacity = parentOpacity * (float(getOpacity()) / 255.0f);
    // Only the software renderer keeps it: there every pixel drawn costs, and its copies land on
    // the same pixels in a target as in the frame. (A GPU's rasterising into a target may put an
    // edge a pixel off from where it puts it in the window.) A headless frame the renderer draws
    // again only where it changed needs no picture of its own: what stands still is not drawn.
    if (!renderer.software() || opacity < 1.0f || renderer.drawsIntoTarget() || renderer.drawsOnlyChanges())
        return direct();
    const int w = renderer.pixelWidth(), h = renderer.pixelHeight();
    m.design = renderer.viewport().size;
    if (w <= 0 || h <= 0 || m.design.width <= 0 || m.design.height <= 0) return direct();
    if (w != m.pixelW || h != m.pixelH) {
        m.valid = false;
        m.picture.reset();
        m.pixelW = w;
        m.pixelH = h;
    }
    m.sx = float(w) / m.design.width;
    m.sy = float(h) / m.design.height;

    // Which children are kept and which are drawn over, and whether the order holds.
    const Affine toWorld = nodeToParentTransform().then(parentToWorld);
    m.walk.clear();
    m.over.clear();
    for (Node* child : NodeAccess::drawOrder(*this)) {
        const std::size_t before = m.walk.size();
        if (m.look(*child, toWorld, opacity)) continue;
        m.walk.resize(before);
        Over o;
        o.node = child;
        o.keptBefore = before;
        m.reach(*child, toWorld, o.px);
        m.over.push_back(std::move(o));
    }
    if (!m.overDrawnInOrder()) return direct();

    if (!m.picture) {
        m.picture = renderer.makeTarget(w, h, "kept-layer");
        if (!m.picture) return direct();
        m.picture->setOpaque(true);
    }
    // Draws the kept nodes that reach `area` into what is bound now, from opaque black up.
    auto drawKept = [&](const PixelRect& area) {
        renderer.fillTarget(Color3B{0, 0, 0}, 255);
        for (const Seen& s : m.walk)
            if (s.draws && meets(s.px, area)) s.node->draw(renderer, s.toWorld, s.opacity);
    };
    std::vector<PixelRect> rects;
    if (!m.valid || m.losses != renderer.targetLosses() || !m.changes(rects)) {
        renderer.beginTarget(*m.picture, m.design, w, h);
        drawKept(PixelRect{0, 0, w, h});
        renderer.endTarget();
        ++counts_.whole;
        counts_.pixelsDrawn += std::uint64_t(w) * std::uint64_t(h);
    } else if (!rects.empty()) {
        for (const PixelRect& rect : rects) {
            if (!m.scratch || m.scratch->width() < rect.w || m.scratch->height() < rect.h) {
                const auto step = [](int a, int b) { return (std::max(a, b) + kScratchStep - 1) / kScratchStep * kScratchStep; };
                m.scratch = renderer.makeTarget(step(rect.w, m.scratch ? m.scratch->width() : 0),
                                                step(rect.h, m.scratch ? m.scratch->height() : 0), "kept-layer-scratch");
                if (!m.scratch) return direct();
            }
            renderer.beginTarget(*m.scratch, m.design, w, h);
            renderer.placeDesign(m.design, PixelRect{-rect.x, -rect.y, w, h});
            drawKept(rect);
            renderer.endTarget();
            renderer.beginTarget(*m.picture, m.design, w, h);
            renderer.copyTarget(*m.scratch, PixelRect{0, 0, rect.w, rect.h}, rect);
            renderer.endTarget();
            counts_.pixelsDrawn += std::uint64_t(rect.w) * std::uint64_t(rect.h);
        }
        ++counts_.partly;
    }
    m.seen.swap(m.walk);
    m.valid = true;
    m.losses = renderer.targetLosses();
    ++counts_.kept;

    Quad q;
    const float dw = m.design.width, dh = m.design.height;
    q.corners = {Vec2{0, 0}, Vec2{dw, 0}, Vec2{dw, dh}, Vec2{0, dh}};
    q.uv = {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};
    q.unskewed = true;
    renderer.drawQuad(*m.picture, q, Color3B{255, 255, 255}, 1.0f);
    for (const Over& o : m.over) o.node->visit(renderer, toWorld, opacity);
}

}  // namespace engine
