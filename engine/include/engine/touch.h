// engine/touch.h — one-touch-at-a-time listeners at scene-graph priority.
//
// A listener belongs to a node. When a touch begins, listeners hear it in the order the scene
// draws their nodes from the top down (the node drawn last hears first). A listener whose
// onTouchBegan returns true claims the touch and gets its moves and its end; if it also
// swallows, listeners below do not hear the touch at all. Listeners of paused nodes, of nodes
// outside the running scene, and all listeners during the first half of a scene fade (the screen
// on its way out), hear nothing.
#pragma once

#include <functional>
#include <memory>

#include "engine/types.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // design coordinates, origin bottom-left
    Vec2 previous;       // where the last phase of this touch was
    Vec2 start;          // where it began
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
};

struct TouchListener {
    std::function<bool(const Touch&)> onTouchBegan;   // return true to claim the touch
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;
    bool swallowTouches = false;                      // a claimed touch reaches nobody below
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    // Registers the listener for the node; it lives until removed or the node is destroyed.
    TouchListener* addListener(TouchListener listener, Node* node);
    void removeListener(TouchListener* listener);     // harmless when already gone
    void removeListenersFor(Node* node);               //
    // Delivers one phase of the single touch (id 0) now. Used by the runtime's input step.
    void dispatch(TouchPhase phase, Vec2 designPoint);
    void setEnabled(bool enabled) { enabled_ = enabled; }  // the director turns it off during fades
    bool isEnabled() const { return enabled_; }

    struct Impl;
    TouchDispatcher();
    ~TouchDispatcher();
private:
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace engine
