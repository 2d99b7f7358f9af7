// Reading the scene dump: see scene_view.h.
#include "scene_view.h"

#include <charconv>
#include <cmath>

namespace bot {
namespace {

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
    if (node.is_object()) walkInner(node, visit);
}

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

engine::Vec2 centreOf(const Json& node) {
    const Json& b = node.at("box");
    return {(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
}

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

const Json* labelAt(const Json& parent, float x, float y) {
    const auto it = parent.find("children");
    if (it == parent.end()) return nullptr;
    for (const Json& c : *it) {
        if (c.value("type", "") != "Label") continue;
        if (std::fabs(floatValue(c, "x") - x) < 0.01f && std::fabs(floatValue(c, "y") - y) < 0.01f) return &c;
    }
    return nullptr;
}

std::optional<int> numberAt(const Json& parent, float x, float y) {
    const Json* label = labelAt(parent, x, y);
    if (!label) return std::nullopt;
    const std::string s = text(*label);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace bot
