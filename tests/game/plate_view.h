// What a kitchen's plate shows against what its order card asks for, read from the nodes as a
// player sees them: the visible layer and side slots ("tag picture"), and the card's icons in
// the same terms (the burger from slot 101 up, the side in slot 201). Shared by the kitchen
// tests and the bot's kitchen watch.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "kitchen/Catalogue.h"
#include "kitchen/CounterObjects.h"
#include "order_bot.h"

namespace gametest {

struct PlateView {
    std::vector<std::string> shown, wanted;  // both sorted
    bool matches() const { return shown == wanted; }
};

inline PlateView ReadPlate(const engine::Node* kitchen) {
    PlateView p;
    std::vector<std::pair<float, int>> burger;  // card icons by height
    int side = 0;
    for (const engine::Node* child : kitchen->getChildren()) {
        if (!child->isVisible()) continue;
        const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
        const std::string picture = sprite ? sprite->getTextureFile() : std::string();
        const int tag = child->getTag();
        if ((tag >= counter::kFirstLayerSlot && tag <= counter::kLastLayerSlot) ||
            (tag >= counter::kFirstSideSlot && tag <= counter::kLastSideSlot))
            p.shown.push_back(std::to_string(tag) + " " + picture);
        if (const int index = TaskIndexOf(picture); index != 0) {
            if (catalogue::isSide(index))
                side = index;
            else
                burger.emplace_back(child->getPositionY(), index);
        }
    }
    std::sort(burger.begin(), burger.end());
    int layer = counter::kFirstLayerSlot;
    for (const auto& [y, index] : burger) p.wanted.push_back(std::to_string(layer++) + " " + catalogue::at(index).placed);
    if (side != 0) p.wanted.push_back(std::to_string(counter::kFirstSideSlot) + " " + catalogue::at(side).placed);
    std::sort(p.shown.begin(), p.shown.end());
    std::sort(p.wanted.begin(), p.wanted.end());
    return p;
}

}  // namespace gametest
