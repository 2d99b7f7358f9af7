// engine/src/listener_order.h — the order in which node listeners (touch, keys) hear input:
// the scene's drawing order, which the dispatchers then walk from the top down.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "node_access.h"

namespace engine {

// Appends the entries of `n` and its subtree in drawing order: z < 0 children, the node, the
// other children. A node's own entries are appended reversed, so that once the caller walks
// the whole list backwards (top-most first) a node's listeners keep their registration order.
template <class Entry>
void collectInDrawOrder(const Node* n, const std::unordered_map<const Node*, std::vector<Entry*>>& byNode,
                        std::vector<Entry*>& out) {
    const std::vector<Node*>& kids = NodeAccess::drawOrder(*n);
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(kids[i], byNode, out);
    auto it = byNode.find(n);
    if (it != byNode.end()) out.insert(out.end(), it->second.rbegin(), it->second.rend());
    for (; i < kids.size(); ++i) collectInDrawOrder(kids[i], byNode, out);
}

}  // namespace engine
