// engine/inspect.h — a JSON picture of a node tree and of the settings store, for the scripted
// runner and for tests.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace engine {

class Node;
class SettingsStore;

// {"type","tag","name","x","y","z","anchor","scale","rotation","opacity","visible","actions",
//  "box" (world bounding box in design coordinates [minx,miny,maxx,maxy]), "texture" (sprites,
//  image buttons, progress bars), "text" (labels), "percent" (progress bars), "enabled" (menus
//  and items), "children"}
nlohmann::json dumpNode(const Node* node);
// "enabled" of the dump, read straight from a node: menus and their items; true for the others.
// ("texture" and "text" are Node::shownPicture() and Node::shownText().)
bool shownEnabled(const Node* node);
Rect worldBox(const Node* node);                      // the node's box in design coordinates
nlohmann::json dumpStore(const SettingsStore& store); // {KEY: typed value}

}  // namespace engine
