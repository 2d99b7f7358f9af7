// One-touch-at-a-time dispatch at scene-graph priority; see engine/touch.h.
#include "engine/touch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "listener_order.h"
#include "listener_registry.h"

namespace engine {

// Delivers one touch at a time to listeners attached to scene nodes. Began asks them front to
// back, and those that answer true go into claimed; later phases reach only these, until Ended or
// Cancelled empties the list. Callbacks may remove listeners midway, so both loops skip dead
// entries and sweep() runs after them.
struct TouchDispatcher::Impl : ListenerRegistry<TouchListener> {
    std::vector<Entry*> claimed;  // for the touch in progress, in hearing order
    Touch touch;
    bool touchDown = false;

    // The base keeps a pointer to this object's own claimed, so a copied or moved Impl would point
    // at the wrong list.
    Impl() { alsoHeld = &claimed; }
    static bool hears(const Entry* e) { return !e->dead && e->node->isRunning() && !e->node->isPaused(); }
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}
TouchDispatcher::~TouchDispatcher() = default;

TouchListener* TouchDispatcher::addListener(TouchListener listener, Node* node) {
    return node ? impl_->add(std::move(listener), node) : nullptr;
}

void TouchDispatcher::removeListener(TouchListener* listener) { impl_->remove(listener); }

void TouchDispatcher::removeListenersFor(Node* node) { impl_->removeFor(node); }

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
            // Checked at each listener's turn, since an earlier callback may have removed it or
            // paused its node. Without onTouchBegan it cannot claim, so its other callbacks stay
            // silent.
            if (!Impl::hears(e) || !e->listener.onTouchBegan) continue;
            const TouchListener& l = e->listener;
            if (!l.onTouchBegan(t)) continue;
            if (e->dead) continue;  // removed itself while answering
            d.claimed.push_back(e);
            // With A, B, C drawn in that order, C is asked first; if C claims without swallowing
            // and B claims and swallows, claimed is C, B and A is never asked.
            if (l.swallowTouches) break;
        }
    } else if (d.touchDown) {
        t.previous = t.location;
        t.location = designPoint;
        // Iterates a copy because a callback that calls dispatch again can clear d.claimed under
        // the loop.
        const std::vector<Impl::Entry*> claimed = d.claimed;
        for (Impl::Entry* e : claimed) {
            // A claimer whose node is paused misses this phase but keeps its claim.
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
