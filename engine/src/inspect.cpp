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

nlohmann::json dumpNode(const Node* node) {
    if (!node) return nullptr;
    const Rect box = worldBox(node);
    nlohmann::json j{
        {"type", node->typeName()},
        {"tag", node->getTag()},
        {"name", node->getName()},
        {"x", node->getPositionX()},
        {"y", node->getPositionY()},
        {"z", node->getLocalZOrder()},
        {"anchor", {node->getAnchorPoint().x, node->getAnchorPoint().y}},
        {"scale", {node->getScaleX(), node->getScaleY()}},
        {"rotation", node->getRotation()},
        {"opacity", node->getOpacity()},
        {"visible", node->isVisible()},
        {"actions", node->getNumberOfRunningActions()},
        {"box", {box.minX(), box.minY(), box.maxX(), box.maxY()}},
    };
    if (auto* s = dynamic_cast<const Sprite*>(node)) j["texture"] = s->getTextureFile();
    if (auto* m = dynamic_cast<const MenuItemImage*>(node)) j["texture"] = m->getShownFile();
    if (auto* p = dynamic_cast<const ProgressBar*>(node)) {
        j["texture"] = p->getTextureFile();
        j["percent"] = p->getPercentage();
    }
    if (auto* l = dynamic_cast<const Label*>(node)) j["text"] = l->getString();
    if (auto* m = dynamic_cast<const Menu*>(node)) j["enabled"] = m->isEnabled();
    if (auto* m = dynamic_cast<const MenuItem*>(node)) j["enabled"] = m->isEnabled();
    nlohmann::json kids = nlohmann::json::array();
    for (const Node* c : node->getChildren()) kids.push_back(dumpNode(c));
    j["children"] = std::move(kids);
    return j;
}

nlohmann::json dumpStore(const SettingsStore& store) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : store.entries())
        std::visit([&](const auto& v) { j[key] = v; }, value);
    return j;
}

}  // namespace engine
