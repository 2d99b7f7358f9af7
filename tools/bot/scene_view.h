// What a player sees of the running scene, read from the scripted runner's `scene` dump: nodes
// by picture, by type or by text, their place on the screen and whether they can be touched.
// Shared by the bot player, the screenshot tour and the whole-game tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace bot {

using Json = nlohmann::json;

// Depth first, insertion order; `visit` returns false to stop the walk.
void walk(const Json& node, const std::function<bool(const Json&)>& visit);

// The first node of the tree (depth first) for which `pred` holds, or null.
const Json* findNode(const Json& root, const std::function<bool(const Json&)>& pred);
std::vector<const Json*> findAll(const Json& root, const std::function<bool(const Json&)>& pred);

// The first node showing `texture`; a visible one when `visibleOnly`.
const Json* findTexture(const Json& root, std::string_view texture, bool visibleOnly = true);
const Json* findType(const Json& root, std::string_view type);

// The type of the scene's first layer ("MainScene", "CareerModeScene", ...), or "" for none.
std::string layerType(const Json& scene);
// The scene's first layer, or null.
const Json* layerOf(const Json& scene);
// True when a node of `type` is anywhere in the scene (the pause overlay sits inside a layer).
bool hasType(const Json& scene, std::string_view type);

// The centre of a node's box on the screen, in design coordinates.
engine::Vec2 centreOf(const Json& node);
// True when the centre of the node is on the 1024 x 768 screen.
bool onScreen(const Json& node);

int intValue(const Json& node, const char* key, int fallback = 0);
float floatValue(const Json& node, const char* key, float fallback = 0);
std::string text(const Json& node);                    // a label's text, "" for other nodes
std::string texture(const Json& node);                 // a sprite's or button's picture, "" else

// The label child of `parent` whose local position is (x, y) (within 0.01), or null.
const Json* labelAt(const Json& parent, float x, float y);
// Its text as a number; nullopt when the label is missing or its text is not a plain integer.
std::optional<int> numberAt(const Json& parent, float x, float y);

}  // namespace bot
