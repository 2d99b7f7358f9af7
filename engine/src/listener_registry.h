// engine/src/listener_registry.h — the listeners of one kind of input (touches, keys): who
// registered them and for which node, and their removal, which waits while a dispatch walks them.
#pragma once

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/node.h"

namespace engine {

template <class Listener>
struct ListenerRegistry {
    struct Entry {
        Listener listener;
        Node* node = nullptr;
        bool dead = false;
    };
    std::vector<std::unique_ptr<Entry>> entries;                  // registration order
    std::unordered_map<const Node*, std::vector<Entry*>> byNode;  // live entries with a node
    std::vector<Entry*>* alsoHeld = nullptr;  // a list of the owner's, whose dead entries go with them
    int depth = 0;                            // dispatches in progress: entries are freed after the last
    bool dirty = false;

    Listener* add(Listener listener, Node* node) {
        auto e = std::make_unique<Entry>();
        e->listener = std::move(listener);
        e->node = node;
        Entry* raw = e.get();
        entries.push_back(std::move(e));
        if (node) byNode[node].push_back(raw);
        return &raw->listener;
    }
    void remove(const Listener* listener) {
        if (!listener) return;
        for (auto& e : entries)
            if (&e->listener == listener) {
                kill(e.get());
                break;
            }
        sweep();
    }
    void removeFor(const Node* node) {
        auto it = byNode.find(node);
        if (it == byNode.end()) return;
        const std::vector<Entry*> list = it->second;
        for (Entry* e : list) kill(e);
        sweep();
    }
    void kill(Entry* e) {
        if (e->dead) return;
        e->dead = true;
        dirty = true;
        auto it = byNode.find(e->node);
        if (it != byNode.end()) {
            std::erase(it->second, e);
            if (it->second.empty()) byNode.erase(it);
        }
    }
    void sweep() {
        if (!dirty || depth > 0) return;
        if (alsoHeld) std::erase_if(*alsoHeld, [](Entry* e) { return e->dead; });
        std::erase_if(entries, [](const auto& e) { return e->dead; });
        dirty = false;
    }
};

}  // namespace engine
