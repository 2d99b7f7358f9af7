// What a player sees of the running scene: nodes by picture, by type or by text, their place on
// the screen and whether they can be touched. Read from the scripted runner's `scene` dump (the
// screenshot tour and the whole-game tests, which see the game from outside), or from the live
// node tree (the bot player, which runs the game in its own process and looks after every step:
// no dump is made, so a look costs what the walk costs). Both readings answer alike.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace engine {
class Node;
}

namespace bot {

using Json = nlohmann::json;
using engine::Node;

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

// --- the same on the live tree; a node pointer is good until the next frame ends ---

void walk(const Node* node, const std::function<bool(const Node*)>& visit);
const Node* findNode(const Node* root, const std::function<bool(const Node*)>& pred);
std::vector<const Node*> findAll(const Node* root, const std::function<bool(const Node*)>& pred);
const Node* findTexture(const Node* root, std::string_view texture, bool visibleOnly = true);
const Node* findType(const Node* root, std::string_view type);
std::string layerType(const Node* scene);
const Node* layerOf(const Node* scene);
bool hasType(const Node* scene, std::string_view type);
engine::Vec2 centreOf(const Node* node);
bool onScreen(const Node* node);
bool enabled(const Node* node);                        // menus and their items; true for others
const std::string& text(const Node* node);
const std::string& texture(const Node* node);
const Node* labelAt(const Node* parent, float x, float y);
std::optional<int> numberAt(const Node* parent, float x, float y);

}  // namespace bot
