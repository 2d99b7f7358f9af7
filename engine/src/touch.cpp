// One-touch-at-a-time dispatch at scene-graph priority; see engine/touch.h.
#include "engine/touch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "listener_order.h"

namespace engine {

struct TouchDispatcher::Impl {
    struct Entry {
        TouchListener listener;
        Node* node = nullptr;
        bool dead = false;
    };
    std::vector<std::unique_ptr<Entry>> entries;     // registration order
    std::unordered_map<const Node*, std::vector<Entry*>> byNode;  // live entries
    std::vector<Entry*> claimed;                     // for the touch in progress, in hearing order
    Touch touch;
    bool touchDown = false;
    int depth = 0;
    bool dirty = false;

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
        std::erase_if(claimed, [](Entry* e) { return e->dead; });
        std::erase_if(entries, [](const auto& e) { return e->dead; });
        dirty = false;
    }
    static bool hears(const Entry* e) { return !e->dead && e->node->isRunning() && !e->node->isPaused(); }
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}
TouchDispatcher::~TouchDispatcher() = default;

TouchListener* TouchDispatcher::addListener(TouchListener listener, Node* node) {
    if (!node) return nullptr;
    auto e = std::make_unique<Impl::Entry>();
    e->listener = std::move(listener);
    e->node = node;
    Impl::Entry* raw = e.get();
    impl_->entries.push_back(std::move(e));
    impl_->byNode[node].push_back(raw);
    return &raw->listener;
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (!listener) return;
    for (auto& e : impl_->entries)
        if (&e->listener == listener) {
            impl_->kill(e.get());
            break;
        }
    impl_->sweep();
}

void TouchDispatcher::removeListenersFor(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    const std::vector<Impl::Entry*> list = it->second;
    for (Impl::Entry* e : list) impl_->kill(e);
    impl_->sweep();
}

void TouchDispatcher::dispatch(TouchPhase phase, Vec2 designPoint) {
    Impl& d = *impl_;
    if (!enabled_) {
        // Nothing is heard while disabled (a scene fade); a touch in progress is forgotten.
        d.claimed.clear();
        d.touchDown = false;
        return;
    }
    ++d.depth;
    Touch& t = d.touch;
    if (phase == TouchPhase::Began) {
        d.claimed.clear();
        t.id = 0;
        t.start = t.previous = t.location = designPoint;
        d.touchDown = true;
        std::vector<Impl::Entry*> order;
        if (Scene* scene = Runtime::current().director().getRunningScene()) collectInDrawOrder(scene, d.byNode, order);
        // The node drawn last hears first.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Impl::Entry* e = *it;
            if (!Impl::hears(e) || !e->listener.onTouchBegan) continue;
            const TouchListener& l = e->listener;
            if (!l.onTouchBegan(t)) continue;
            if (e->dead) continue;  // removed itself while answering
            d.claimed.push_back(e);
            if (l.swallowTouches) break;
        }
    } else if (d.touchDown) {
        t.previous = t.location;
        t.location = designPoint;
        const std::vector<Impl::Entry*> claimed = d.claimed;
        for (Impl::Entry* e : claimed) {
            if (!Impl::hears(e)) continue;
            const TouchListener& l = e->listener;
            switch (phase) {
                case TouchPhase::Moved:
                    if (l.onTouchMoved) l.onTouchMoved(t);
                    break;
                case TouchPhase::Ended:
                    if (l.onTouchEnded) l.onTouchEnded(t);
                    break;
                case TouchPhase::Cancelled:
                    if (l.onTouchCancelled) l.onTouchCancelled(t);
                    break;
                case TouchPhase::Began:
                    break;
            }
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            d.claimed.clear();
            d.touchDown = false;
        }
    }
    --d.depth;
    d.sweep();
}

}  // namespace engine
