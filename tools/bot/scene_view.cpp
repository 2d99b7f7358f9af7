// Reading the scene dump: see scene_view.h.
#include "scene_view.h"

#include <charconv>
#include <cmath>

#include "engine/inspect.h"
#include "engine/node.h"

namespace bot {
namespace {

// Visits a node before its children, in their stored order. A false from `visit` ends the whole
// walk, not just this branch, because each level passes it up.
bool walkInner(const Json& node, const std::function<bool(const Json&)>& visit) {
    if (!visit(node)) return false;
    const auto it = node.find("children");
    if (it == node.end()) return true;
    for (const Json& child : *it)
        if (!walkInner(child, visit)) return false;
    return true;
}

}  // namespace

void walk(const Json& node, const std::function<bool(const Json&)>& visit) {
    // Anything but an object, such as a null dump, is never visited, so the searches built on this
    // come back empty.
    if (node.is_object()) walkInner(node, visit);
}

// The result points into `root`, so it is good only while that dump lives unchanged. The first
// match in walk order wins: a parent before its children.
const Json* findNode(const Json& root, const std::function<bool(const Json&)>& pred) {
    const Json* found = nullptr;
    walk(root, [&](const Json& n) {
        if (pred(n)) {
            found = &n;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<const Json*> findAll(const Json& root, const std::function<bool(const Json&)>& pred) {
    std::vector<const Json*> out;
    walk(root, [&](const Json& n) {
        if (pred(n)) out.push_back(&n);
        return true;
    });
    return out;
}

// A missing or non-string entry reads as "", so looking for an empty file name would match the
// first node that has no picture.
std::string texture(const Json& node) {
    const auto it = node.find("texture");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string text(const Json& node) {
    const auto it = node.find("text");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* findTexture(const Json& root, std::string_view file, bool visibleOnly) {
    return findNode(root, [&](const Json& n) {
        // A node without a "visible" entry counts as hidden. Just the node's own entry is read:
        // one under a hidden parent can still be found.
        return texture(n) == file && (!visibleOnly || n.value("visible", false));
    });
}

const Json* findType(const Json& root, std::string_view type) {
    return findNode(root, [&](const Json& n) { return n.value("type", "") == type; });
}

const Json* layerOf(const Json& scene) {
    if (!scene.is_object()) return nullptr;
    const auto it = scene.find("children");
    if (it == scene.end() || it->empty()) return nullptr;
    return &it->front();
}

std::string layerType(const Json& scene) {
    const Json* layer = layerOf(scene);
    return layer ? layer->value("type", "") : std::string();
}

bool hasType(const Json& scene, std::string_view type) { return findType(scene, type) != nullptr; }

// Averages opposite corners of the box: {100, 200, 300, 260} gives (200, 230). The node must have
// a "box" of four numbers.
engine::Vec2 centreOf(const Json& node) {
    const Json& b = node.at("box");
    return {(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
}

// Judges by the centre alone, edges included: a node half off the screen passes while its centre
// is within 1024 x 768, and a hidden one is not ruled out.
bool onScreen(const Json& node) {
    const engine::Vec2 c = centreOf(node);
    return c.x >= 0 && c.x <= 1024 && c.y >= 0 && c.y <= 768;
}

int intValue(const Json& node, const char* key, int fallback) {
    const auto it = node.find(key);
    return it != node.end() && it->is_number() ? it->get<int>() : fallback;
}

float floatValue(const Json& node, const char* key, float fallback) {
    const auto it = node.find(key);
    return it != node.end() && it->is_number() ? it->get<float>() : fallback;
}

// Looks at direct children only and takes the first label within 0.01 of the point on both axes,
// which absorbs float rounding. A label with no "x" or "y" is taken to be at 0 there.
const Json* labelAt(const Json& parent, float x, float y) {
    const auto it = parent.find("children");
    if (it == parent.end()) return nullptr;
    for (const Json& c : *it) {
        if (c.value("type", "") != "Label") continue;
        if (std::fabs(floatValue(c, "x") - x) < 0.01f && std::fabs(floatValue(c, "y") - y) < 0.01f) return &c;
    }
    return nullptr;
}

namespace {

// The whole string has to be a number that fits an int: "120" gives 120, while "", "120 ", "+5"
// and "12a" give nothing, so a label with other text is not half read.
std::optional<int> plainNumber(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

bool walkInner(const Node* node, const std::function<bool(const Node*)>& visit) {
    if (!visit(node)) return false;
    for (const Node* child : node->getChildren())
        if (!walkInner(child, visit)) return false;
    return true;
}

// Gives the functions below that return a reference something lasting to refer to when a node
// shows nothing; a temporary would be gone by the time the caller read it.
const std::string kNone;

}  // namespace

// Empty both when no label is there and when its text is not a plain number; a caller that must
// tell the two apart has to ask labelAt first.
std::optional<int> numberAt(const Json& parent, float x, float y) {
    const Json* label = labelAt(parent, x, y);
    return label ? plainNumber(text(*label)) : std::nullopt;
}

// A null root visits nothing, so findNode, findTexture and findType answer null for it and findAll
// an empty list.
void walk(const Node* node, const std::function<bool(const Node*)>& visit) {
    if (node) walkInner(node, visit);
}

// Hands back the live node rather than a copy, so the pointer must not be kept past the node's
// life.
const Node* findNode(const Node* root, const std::function<bool(const Node*)>& pred) {
    const Node* found = nullptr;
    walk(root, [&](const Node* n) {
        if (pred(n)) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<const Node*> findAll(const Node* root, const std::function<bool(const Node*)>& pred) {
    std::vector<const Node*> out;
    walk(root, [&](const Node* n) {
        if (pred(n)) out.push_back(n);
        return true;
    });
    return out;
}

const std::string& texture(const Node* node) {
    const std::string* picture = node->shownPicture();
    return picture ? *picture : kNone;
}

const std::string& text(const Node* node) {
    const std::string* t = node->shownText();
    return t ? *t : kNone;
}

bool enabled(const Node* node) { return engine::shownEnabled(node); }

const Node* findTexture(const Node* root, std::string_view file, bool visibleOnly) {
    // The visibility test comes first and spares hidden nodes the name comparison. It skips the
    // node itself, not its children, which the walk still reaches.
    return findNode(root, [&](const Node* n) { return (!visibleOnly || n->isVisible()) && texture(n) == file; });
}

const Node* findType(const Node* root, std::string_view type) {
    return findNode(root, [&](const Node* n) { return n->typeName() == type; });
}

// Takes the first child as the scene's layer, whatever its type; null for no scene or one without
// children.
const Node* layerOf(const Node* scene) {
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

std::string layerType(const Node* scene) {
    const Node* layer = layerOf(scene);
    return layer ? layer->typeName() : std::string();
}

bool hasType(const Node* scene, std::string_view type) { return findType(scene, type) != nullptr; }

engine::Vec2 centreOf(const Node* node) {
    const engine::Rect b = engine::worldBox(node);
    return {(b.minX() + b.maxX()) / 2, (b.minY() + b.maxY()) / 2};
}

// Same rule as for the dump: the centre decides, and visibility is left to the caller.
bool onScreen(const Node* node) {
    const engine::Vec2 c = centreOf(node);
    return c.x >= 0 && c.x <= 1024 && c.y >= 0 && c.y <= 768;
}

// Unlike the walks, this needs a parent that is not null.
const Node* labelAt(const Node* parent, float x, float y) {
    for (const Node* c : parent->getChildren()) {
        // The string_view makes this compare characters, even where the type name is a plain C
        // string.
        if (std::string_view(c->typeName()) != "Label") continue;
        if (std::fabs(c->getPositionX() - x) < 0.01f && std::fabs(c->getPositionY() - y) < 0.01f) return c;
    }
    return nullptr;
}

std::optional<int> numberAt(const Node* parent, float x, float y) {
    const Node* label = labelAt(parent, x, y);
    return label ? plainNumber(text(label)) : std::nullopt;
}

}  // namespace bot
