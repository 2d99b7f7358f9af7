// engine/src/node_access.h — the engine's private door into Node's bookkeeping fields (the
// deferred-release flag, the scene hold). Only engine sources include it.
#pragma once

#include "engine/node.h"

namespace engine {

struct NodeAccess {
    static bool& inReleaseList(Node& n) { return n.inReleaseList_; }
    static bool& heldAsScene(Node& n) { return n.heldAsScene_; }
    static void setRunning(Node& n, bool running) { n.setRunningRecursive(running); }
    static void cleanup(Node& n) { n.cleanup(); }
    static const std::vector<Node*>& drawOrder(const Node& n) { return n.sortedChildrenRef(); }
};

}  // namespace engine
