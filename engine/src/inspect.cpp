// JSON pictures of a node tree and of the settings store; see engine/inspect.h.
#include "engine/inspect.h"

#include <algorithm>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/progress.h"
#include "engine/store.h"

namespace engine {

Rect worldBox(const Node* node) {
    if (!node) return {};
    return node->nodeToWorldTransform().boundsOf(node->getContentSize());
}

bool shownEnabled(const Node* node) {
    if (auto* m = dynamic_cast<const Menu*>(node)) return m->isEnabled();
    if (auto* m = dynamic_cast<const MenuItem*>(node)) return m->isEnabled();
    return true;
}

namespace {

// Fills `j` (null on entry) with the node and its subtree; every value is made where it stays.
void dumpInto(const Node* node, nlohmann::json& j) {
    const Rect box = worldBox(node);
    j = nlohmann::json::object();
    j["type"] = node->typeName();
    j["tag"] = node->getTag();
    j["name"] = node->getName();
    j["x"] = node->getPositionX();
    j["y"] = node->getPositionY();
    j["z"] = node->getLocalZOrder();
    j["anchor"] = {node->getAnchorPoint().x, node->getAnchorPoint().y};
    j["scale"] = {node->getScaleX(), node->getScaleY()};
    j["rotation"] = node->getRotation();
    j["opacity"] = node->getOpacity();
    j["visible"] = node->isVisible();
    j["actions"] = node->getNumberOfRunningActions();
    j["box"] = {box.minX(), box.minY(), box.maxX(), box.maxY()};
    if (const std::string* picture = node->shownPicture()) j["texture"] = *picture;
    if (auto* p = dynamic_cast<const ProgressBar*>(node)) j["percent"] = p->getPercentage();
    if (const std::string* text = node->shownText()) j["text"] = *text;
    if (dynamic_cast<const Menu*>(node) || dynamic_cast<const MenuItem*>(node)) j["enabled"] = shownEnabled(node);
    nlohmann::json& kids = j["children"];
    kids = nlohmann::json::array();
    const std::vector<Node*>& children = node->getChildren();
    kids.get_ref<nlohmann::json::array_t&>().resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) dumpInto(children[i], kids[i]);
}

}  // namespace

nlohmann::json dumpNode(const Node* node) {
    nlohmann::json j;
    if (node) dumpInto(node, j);
    return j;
}

nlohmann::json dumpStore(const SettingsStore& store) {
    nlohmann::json j = nlohmann::json::object();
    // (Structured bindings are not captured in lambdas: clang 14, which the web build uses, refuses it.)
    for (const auto& entry : store.entries())
        std::visit([&](const auto& v) { j[entry.first] = v; }, entry.second);
    return j;
}

}  // namespace engine
