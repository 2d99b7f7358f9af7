// A player for the kitchens that sees only what a player sees: it reads the order card from the
// scripted runner's `scene` dump (the visible "Task_%d.png" icons and where they stand), finds
// the ingredient buttons by their pictures and taps their centres through the runner.
//
//   desktop::ScriptRunner runner(runtime);
//   gametest::OrderBot bot(runner);
//   gametest::OrderBot::Day day = bot.playUntilResults();   // serves every order it can (a
//                                                            // card before the day is tapped away)
//   EXPECT_EQ(day.lastScoreShown, ...);
//
// It works the same for the career and the time-attack kitchen (and anything else that shows
// the same card and buttons), so scenario tests and the bot player can share it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/inspect.h"
#include "engine/node.h"
#include "kitchen/Catalogue.h"
#include "script_runner.h"

namespace gametest {

// An order as the card shows it: the burger from the bottom bun up, then the side.
struct OrderCard {
    std::vector<int> burger;  // catalogue indices, bottom to top (buns included); empty for a side only
    int side = 0;             // 13..18, 0 for a burger only
    std::vector<int> taps() const {
        std::vector<int> t = burger;
        if (side != 0) t.push_back(side);
        return t;
    }
    bool empty() const { return burger.empty() && side == 0; }
    bool operator==(const OrderCard&) const = default;
};

// The card icon picture of an index, or 0 when `texture` is not one.
inline int TaskIndexOf(std::string_view texture) {
    int index = 0;
    char tail = 0;
    const std::string s(texture);
    if (std::sscanf(s.c_str(), "Task_%d.pn%c", &index, &tail) == 2 && tail == 'g') return index;
    return 0;
}

inline engine::Vec2 BoxCentre(const nlohmann::json& node) {
    const auto& b = node.at("box");
    return {(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
}

// The kitchen layer of a scene dump (the scene's child whose type ends in "ModeScene" and has an
// order card), or null.
inline const nlohmann::json* KitchenLayer(const nlohmann::json& scene) {
    if (!scene.contains("children")) return nullptr;
    for (const auto& child : scene.at("children")) {
        const std::string type = child.value("type", "");
        if (type == "CareerModeScene" || type == "TimerModeScene") return &child;
    }
    return nullptr;
}

// What the order card shows now; empty when no icon is shown.
inline OrderCard ReadOrderCard(const nlohmann::json& layer) {
    struct Icon { int index; float y; };
    std::vector<Icon> burger;
    OrderCard card;
    for (const auto& node : layer.at("children")) {
        if (!node.value("visible", false)) continue;
        const int index = TaskIndexOf(node.value("texture", ""));
        if (index == 0) continue;
        if (catalogue::isSide(index))
            card.side = index;
        else
            burger.push_back({index, node.at("y").get<float>()});
    }
    std::sort(burger.begin(), burger.end(), [](const Icon& a, const Icon& b) { return a.y < b.y; });
    for (const Icon& i : burger) card.burger.push_back(i.index);
    return card;
}

// The centre of ingredient button `index` in design coordinates: the child tagged with the
// index that shows its thumbnail.
inline std::optional<engine::Vec2> ButtonCentre(const nlohmann::json& layer, int index) {
    for (const auto& node : layer.at("children"))
        if (node.value("tag", -1) == index && node.value("texture", "") == catalogue::at(index).thumbnail)
            return BoxCentre(node);
    return std::nullopt;
}

// The kitchen takes burger taps once the guide arrow is up; a side-only order at once.
inline bool CardAcceptsTaps(const nlohmann::json& layer, const OrderCard& card) {
    if (card.empty()) return false;
    if (card.burger.empty()) return true;
    for (const auto& node : layer.at("children"))
        if (node.value("texture", "") == "game_arrow.png") return true;
    return false;
}

// The score label: the bitmap-font label over the upper panel, at (650, 139) in the layer.
inline std::optional<int> ScoreShown(const nlohmann::json& layer) {
    for (const auto& node : layer.at("children"))
        if (node.value("type", "") == "Label" && node.at("x").get<float>() == 650.0f &&
            node.at("y").get<float>() == 139.0f)
            return std::stoi(node.value("text", "0"));
    return std::nullopt;
}

// The same readings of the live node tree, for a player in the same process (the bot player):
// the kitchen layer of a scene, the card, the buttons' centres and whether the card takes taps.
inline const engine::Node* KitchenLayer(const engine::Node* scene) {
    if (!scene) return nullptr;
    for (const engine::Node* child : scene->getChildren()) {
        const std::string_view type = child->typeName();
        if (type == "CareerModeScene" || type == "TimerModeScene") return child;
    }
    return nullptr;
}

inline const std::string& PictureOf(const engine::Node* node) {
    static const std::string none;
    const std::string* picture = node->shownPicture();
    return picture ? *picture : none;
}

inline OrderCard ReadOrderCard(const engine::Node* layer) {
    std::vector<std::pair<float, int>> burger;  // icons by height
    OrderCard card;
    for (const engine::Node* node : layer->getChildren()) {
        if (!node->isVisible()) continue;
        const int index = TaskIndexOf(PictureOf(node));
        if (index == 0) continue;
        if (catalogue::isSide(index))
            card.side = index;
        else
            burger.emplace_back(node->getPositionY(), index);
    }
    std::stable_sort(burger.begin(), burger.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& icon : burger) card.burger.push_back(icon.second);
    return card;
}

inline std::optional<engine::Vec2> ButtonCentre(const engine::Node* layer, int index) {
    for (const engine::Node* node : layer->getChildren())
        if (node->getTag() == index && PictureOf(node) == catalogue::at(index).thumbnail)
            return engine::worldBox(node).centre();
    return std::nullopt;
}

inline bool CardAcceptsTaps(const engine::Node* layer, const OrderCard& card) {
    if (card.empty()) return false;
    if (card.burger.empty()) return true;
    for (const engine::Node* node : layer->getChildren())
        if (PictureOf(node) == "game_arrow.png") return true;
    return false;
}

// A card a career day opens with is up: it sits on the scene, over the kitchen.
inline bool DayCardUp(const nlohmann::json& scene) {
    if (scene.contains("children"))
        for (const auto& c : scene.at("children"))
            if (c.value("type", "") == "DayStartCard") return true;
    return false;
}

class OrderBot {
public:
    explicit OrderBot(desktop::ScriptRunner& runner) : runner_(runner) {}

    nlohmann::json scene() { return std::move(run("scene").at("scene")); }
    void wait(double seconds) { run("wait " + std::to_string(seconds)); }
    void tap(engine::Vec2 p) { run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }

    // Taps every item of the card in order. False when a button cannot be found.
    bool serve(const nlohmann::json& layer, const OrderCard& card) {
        for (int index : card.taps()) {
            const auto at = ButtonCentre(layer, index);
            if (!at) return false;
            tap(*at);
        }
        return true;
    }

    struct Day {
        int served = 0;                   // orders the bot finished building
        std::optional<int> lastScoreShown;  // the score label the last time the kitchen was seen
        std::string leftFor;              // the layer type that replaced the kitchen
    };

    // Serves every order it can until the kitchen gives way to another scene (or `limit`
    // seconds pass). After building an order it waits `afterServe` seconds for the serve and
    // the next card before it trusts the card again, looking at the kitchen every 0.1 s.
    Day playUntilResults(double limit = 400.0, double afterServe = 1.3) {
        constexpr double kLook = 0.1;
        Day day;
        double settle = 0;
        for (double t = 0; t < limit; t += kLook) {
            const nlohmann::json s = scene();
            const nlohmann::json* layer = KitchenLayer(s);
            if (!layer) {
                if (s.contains("children") && !s.at("children").empty())
                    day.leftFor = s.at("children").front().value("type", "");
                return day;
            }
            day.lastScoreShown = ScoreShown(*layer);
            // A card the day opens with (how to play, what is new) waits for a tap, as a player gives it.
            if (DayCardUp(s)) {
                tap({512, 384});
                continue;
            }
            if (settle <= 0) {
                const OrderCard card = ReadOrderCard(*layer);
                if (CardAcceptsTaps(*layer, card) && serve(*layer, card)) {
                    ++day.served;
                    settle = afterServe;
                }
            }
            wait(kLook);
            settle -= kLook;
        }
        return day;
    }

private:
    nlohmann::json run(const std::string& line) {
        auto r = runner_.execute(line);
        if (!r.error.empty()) throw std::runtime_error("script line '" + line + "': " + r.error);
        return r.output.value_or(nlohmann::json::object());
    }
    desktop::ScriptRunner& runner_;
};

}  // namespace gametest
