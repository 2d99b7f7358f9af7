// The kitchen watch; see kitchen_watch.h.
#include "kitchen_watch.h"

#include <algorithm>
#include <string_view>

#include "engine/label.h"
#include "engine/node.h"
#include "kitchen/Catalogue.h"
#include "kitchen/CounterObjects.h"
#include "order_bot.h"

namespace bot {

namespace {

const engine::Node* kitchenLayer(const engine::Scene* scene) {
    if (!scene) return nullptr;
    for (const engine::Node* child : scene->getChildren()) {
        const std::string_view type = child->typeName();
        if (type == "CareerModeScene" || type == "TimerModeScene") return child;
    }
    return nullptr;
}

std::string textureOf(const engine::Node* node) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite ? sprite->getTextureFile() : std::string();
}

// What the plate shows ("tag picture" of every visible slot) and what the order card asks for
// in the same terms (the burger from slot 101 up, the side in slot 201), both sorted.
struct Plate {
    std::vector<std::string> shown, wanted;
};

Plate plateAndCard(const engine::Node* kitchen) {
    Plate p;
    std::vector<std::pair<float, int>> burger;  // card icons by height
    int side = 0;
    for (const engine::Node* child : kitchen->getChildren()) {
        if (!child->isVisible()) continue;
        const int tag = child->getTag();
        const std::string picture = textureOf(child);
        if ((tag >= counter::kFirstLayerSlot && tag <= counter::kLastLayerSlot) ||
            (tag >= counter::kFirstSideSlot && tag <= counter::kLastSideSlot))
            p.shown.push_back(std::to_string(tag) + " " + picture);
        if (const int index = gametest::TaskIndexOf(picture); index != 0) {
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

}  // namespace

std::vector<std::string> KitchenWatch::afterFrame(const engine::Scene* scene, double dt) {
    std::vector<std::string> broken;
    const engine::Node* kitchen = kitchenLayer(scene);
    if (!kitchen) {
        kitchen_ = nullptr;
        return broken;
    }
    int arrows = 0;
    std::string score;
    std::vector<std::pair<float, std::string>> digits;
    for (const engine::Node* child : kitchen->getChildren()) {
        const std::string picture = textureOf(child);
        if (picture == "game_arrow.png") ++arrows;
        if (picture.size() == std::string_view("game_timer_digital_0.png").size() &&
            picture.rfind("game_timer_digital_", 0) == 0)
            digits.emplace_back(child->getPositionX(), picture);
        if (const auto* label = dynamic_cast<const engine::Label*>(child);
            label && child->getPositionX() == 650.0f && child->getPositionY() == 139.0f)
            score = label->getString();
    }
    const bool clockOut = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](const auto& d) {
                              return d.second == "game_timer_digital_0.png";
                          });
    if (arrows > 1) broken.push_back(std::to_string(arrows) + " guide arrows");
    if (kitchen == kitchen_ && score != score_) {
        if (clockOut_) broken.push_back("the score went from " + score_ + " to " + score + " after the clock showed 00:00");
        // The served plate starts to slide away in the frame that pays; a frame of 0.4 s or
        // more can take it off the screen within that frame.
        const Plate plate = plateAndCard(kitchen);
        if (dt < 0.4 && plate.shown != plate.wanted) {
            auto list = [](const std::vector<std::string>& v) {
                std::string out;
                for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
                return "[" + out + "]";
            };
            broken.push_back("the score went from " + score_ + " to " + score + " for a plate showing " +
                             list(plate.shown) + ", not the order " + list(plate.wanted));
        }
    }
    kitchen_ = kitchen;
    score_ = score;
    clockOut_ = clockOut;
    return broken;
}

}  // namespace bot
