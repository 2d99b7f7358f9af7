// The things a player taps on every screen, found in a scene's JSON picture (engine::dumpNode):
// the menus' image buttons and the pictures the game scenes test by their boxes. Shared by the
// tests that hold every control against the part of the window the player sees.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "kitchen/Catalogue.h"

namespace gametest {

inline std::string TextureOf(const nlohmann::json& node) {
    const auto it = node.find("texture");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline bool IsControl(const nlohmann::json& node) {
    if (node.value("type", "") == "MenuItemImage") return true;
    const std::string t = TextureOf(node);
    static const char* const kControls[] = {
        "btn_play.png",         "btn_music_on.png",      "btn_music_off.png",  "btn_rate.png",
        "btn_more.png",         "game_btn_pause.png",    "game_btn_redo.png",  "game_btn_photo.png",
        "game_btn_save.png",    "game_service_bell_normal.png",
    };
    for (const char* c : kControls)
        if (t == c) return true;
    for (int i = 1; i <= catalogue::kCount; ++i)
        if (t == catalogue::at(i).thumbnail) return true;
    return t.rfind("calendar_box_", 0) == 0;  // the calendar's dates are tapped too
}

// The calendar lays the months it does not show beside the page, off the screen, and slides
// them in when paged: those dates lie wholly left or right of `area` ([minx,miny,maxx,maxy],
// the scene's box), which is not the same as being cut by its edge.
inline bool IsParkedCalendarDate(const nlohmann::json& node, const nlohmann::json& area) {
    const nlohmann::json& b = node["box"];
    return TextureOf(node).rfind("calendar_box_", 0) == 0 &&
           (b[0].get<float>() >= area[2].get<float>() || b[2].get<float>() <= area[0].get<float>());
}

// Calls `visit` with every control that is shown (it and all its parents visible).
inline void ForEachShownControl(const nlohmann::json& scene, const std::function<void(const nlohmann::json&)>& visit) {
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& n, bool shown) {
        shown = shown && n.value("visible", false);
        if (shown && IsControl(n)) visit(n);
        for (const nlohmann::json& c : n["children"]) walk(c, shown);
    };
    walk(scene, true);
}

}  // namespace gametest
