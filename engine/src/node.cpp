// Node, Scene and Layer: the hierarchy, transforms, drawing order and life cycle.
#include "engine/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "action_manager.h"
#include "node_access.h"
#include "runtime_impl.h"
#include "scheduler.h"

namespace engine {

namespace {

// Counts up from 1 across all parents. insertChild and reorderChild stamp a child with it, so of
// two siblings with equal z the one stamped later sorts later.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;  // only ever compared, so sharing it across runtimes is harmless
    return ++counter;
}

// Needs a live Runtime; the destructor tests Runtime::exists() before calling it.
Runtime::Impl& rt() { return Runtime::current().impl(); }

constexpr float kRadPerDeg = std::numbers::pi_v<float> / 180.0f;

}  // namespace

// --- construction ---

Node::Node() {
    assert(Runtime::exists() && "create a Runtime before creating nodes");
    // Every node starts unowned: the runtime destroys it at the end of the frame unless it has
    // been added to a parent (or run as a scene) by then.
    Runtime::current().releaseLater(this);
}

Node* Node::create() { return new Node(); }

Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
    children_.clear();
    // A node that outlives the runtime has no schedules, actions or listeners left to withdraw,
    // and rt() could not be called.
    if (!Runtime::exists()) return;
    Runtime::Impl& r = rt();
    if (r.scheduler) r.scheduler->unscheduleAll(this);
    if (r.actions) r.actions->removeAllFromTarget(this);
    if (r.touches) r.touches->removeListenersFor(this);
    if (r.keys) r.keys->removeListenersFor(this);
    if (inReleaseList_) {
        auto it = std::find(r.released.begin(), r.released.end(), this);
        // The slot is blanked, not erased, so the other entries keep their positions; whoever
        // walks the list has to expect nulls.
        if (it != r.released.end()) *it = nullptr;
    }
}

// --- hierarchy ---

void Node::addChild(Node* child) { addChild(child, 0, -1); }
void Node::addChild(Node* child, int z) { addChild(child, z, -1); }

void Node::addChild(Node* child, int z, int tag) {
    assert(child && "addChild: the child is null (did its create() fail?)");
    assert(child != this && "addChild: a node cannot be its own child");
    assert(!child->parent_ && "addChild: the child already has a parent; remove it first");
    assert(!child->heldAsScene_ && "addChild: a scene run by the director cannot be a child");
    // With asserts compiled out, a null, self or already parented child is ignored without a word.
    if (!child || child == this || child->parent_) return;
    insertChild(child, z, tag);
    // Runs after the insertion, so the child's handler already sees its parent. Under a parent
    // that is not running, the child waits for the parent's own onEnter to reach it.
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z, int tag) {
    child->parent_ = this;
    child->z_ = z;
    // -1 stands for "no tag given" and leaves whatever tag the child already has.
    if (tag != -1) child->tag_ = tag;
    child->orderOfArrival_ = nextArrival();
    children_.push_back(child);
    sortedDirty_ = true;
}

// The order matters: exit and cleanup run while the child is still attached, and only then is it
// unlinked. A node that is not a direct child is left alone.
void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    // The exit handlers may have reshuffled the children; look again.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    sortedDirty_ = true;
    // Queued, not deleted on the spot: callers further up the stack may still be using the child,
    // and adding it to another parent before the frame ends keeps it alive.
    Runtime::current().releaseLater(child);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanupThis) {
    if (parent_) parent_->removeChild(this, cleanupThis);
}

void Node::removeAllChildren() {
    // Walks a copy, as removeChild erases from children_. A child that an exit handler already
    // took out is simply not found there.
    const std::vector<Node*> kids = children_;
    for (Node* child : kids) removeChild(child, true);
}

void Node::removeChildByTag(int tag) {
    if (Node* c = getChildByTag(tag)) removeChild(c, true);
}

// Looks at direct children only, in the order they were added; drawing order plays no part when
// several share a tag.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Changes only the sort keys; children_ keeps its order. With A, B, C at z 0 and arrivals 1, 2, 3,
// reorderChild(A, 0) gives A arrival 4, so they draw as B, C, A.
void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    child->orderOfArrival_ = nextArrival();  // a reordered child goes last among equals
    sortedDirty_ = true;
}

// Goes through the parent so that its cached order is marked stale; even an unchanged z moves the
// node last among its equals. Without a parent the value is only stored, and a later addChild
// replaces it with its own z, 0 by default.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

// Rebuilds the cached order only when a child was added, removed or reordered since the last call.
// The reference is to that cache, so a rebuild during a walk over it would pull the list from
// under the walker.
const std::vector<Node*>& Node::sortedChildrenRef() const {
    if (sortedDirty_) {
        sorted_ = children_;
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const Node* l, const Node* r) {
            if (l->z_ != r->z_) return l->z_ < r->z_;
            return l->orderOfArrival_ < r->orderOfArrival_;
        });
        sortedDirty_ = false;
    }
    return sorted_;
}

std::vector<Node*> Node::sortedChildren() const { return sortedChildrenRef(); }

// --- geometry ---

Affine Node::nodeToParentTransform() const {
    // The anchor is a fraction of the content size: (0.5, 0.5) of 100 x 40 gives the point (50,
    // 20).
    const Vec2 anchorPts{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    float x = position_.x, y = position_.y;
    // Here the position places the node's origin instead of its anchor. With position (10, 10) and
    // anchor point (50, 20), the offset becomes (60, 30); local (0, 0) is first moved to (-50,
    // -20) and, unrotated and unscaled, lands on (10, 10).
    if (ignoreAnchor_) {
        x += anchorPts.x;
        y += anchorPts.y;
    }
    float c = 1, s = 0;
    if (rotation_ != 0) {
        // At 90 degrees c is 0 and s is 1, so (1, 0) goes to (0, -1).
        const float rad = rotation_ * kRadPerDeg;
        c = std::cos(rad);
        s = std::sin(rad);
    }
    // Clockwise rotation after scale: x' = c*sx*x + s*sy*y, y' = -s*sx*x + c*sy*y.
    Affine rs{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, x, y};
    // Skew comes before scale and rotation; the anchor is the pivot of all three.
    Affine local{1, 0, 0, 1, -anchorPts.x, -anchorPts.y};
    if (skewX_ != 0 || skewY_ != 0) {
        // skewX shifts x in proportion to y: at 45 degrees the tangent is 1 and (0, 10) becomes
        // (10, 10).
        const Affine skew{1, std::tan(skewY_ * kRadPerDeg), std::tan(skewX_ * kRadPerDeg), 1, 0, 0};
        local = local.then(skew);
    }
    return local.then(rs);
}

// Climbs from the node to the root, applying the innermost transform first. Nothing is cached, so
// each call costs the depth of the tree.
Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverted().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

namespace {
// Touching edges count as overlap, so a node of zero size still draws when its point lies in the
// viewport.
bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}
}  // namespace

// In the parent's coordinates, and for this node's own content size only; children that reach
// outside are not included.
Rect Node::getBoundingBox() const { return nodeToParentTransform().boundsOf(contentSize_); }

// --- actions ---

Action* Node::runAction(std::unique_ptr<Action> action) {
    assert(action && "runAction: the action is null");
    if (!action) return nullptr;
    return rt().actions->add(std::move(action), this);
}

void Node::stopAllActions() { rt().actions->removeAllFromTarget(this); }
void Node::stopAction(Action* action) { rt().actions->remove(action, this); }
void Node::stopActionByTag(int tag) { rt().actions->removeByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return rt().actions->getByTag(tag, this); }
int Node::getNumberOfRunningActions() const { return rt().actions->count(this); }

// --- schedules ---

void Node::schedule(std::string key, std::function<void(float)> fn, float interval, unsigned repeat,
                    float delay) {
    rt().scheduler->schedule(this, std::move(key), std::move(fn), interval, repeat, delay);
}

void Node::scheduleOnce(std::string key, std::function<void(float)> fn, float delay) {
    schedule(std::move(key), std::move(fn), 0.0f, 0, delay);
}

// Shares the key space of schedule(), so unschedule("update") stops it.
void Node::scheduleUpdate(std::function<void(float)> fn) { schedule("update", std::move(fn), 0.0f); }

void Node::unschedule(std::string_view key) { rt().scheduler->unschedule(this, key); }
void Node::unscheduleAllCallbacks() { rt().scheduler->unscheduleAll(this); }
bool Node::isScheduled(std::string_view key) const { return rt().scheduler->isScheduled(this, key); }

// --- pause ---
// The scheduler, the action manager and the touch dispatcher look at the flag on every pass.

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// --- life cycle ---

void Node::onEnter() {
    // Set before the children are walked: a child added by a handler meanwhile is entered by
    // addChild itself, and the check on running_ below keeps it from entering twice.
    running_ = true;
    const std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    const std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // Cleared first, so a child added during the exit is not entered.
    running_ = false;
    std::vector<Node*> kids;
    try {
        kids = children_;
    } catch (const std::bad_alloc&) {
        // No memory for the copy (a game that ran out of it, ending): the children in place, the
        // walk checking its bounds at each step, as a child may leave during its own exit.
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (Node* c = children_[i]; c->parent_ == this && c->running_) c->onExit();
        return;
    }
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::setRunningRecursive(bool running) {
    if (running && !running_)
        onEnter();
    else if (!running && running_)
        onExit();
}

// Stops actions and schedules through the whole subtree but leaves touch and key listeners in
// place; the destructor drops those.
void Node::cleanup() {
    Runtime::Impl& r = rt();
    r.actions->removeAllFromTarget(this);
    r.scheduler->unscheduleAll(this);
    for (Node* c : children_) c->cleanup();
}

// --- drawing ---

void Node::visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity) {
    // Hides the whole subtree, since the children are visited from here.
    if (!visible_) return;
    const Affine toWorld = nodeToParentTransform().then(parentToWorld);
    // Opacity multiplies down the tree: 128 under a parent at 128 gives about 0.25.
    const float opacity = parentOpacity * (float(opacity_) / 255.0f);
    const std::vector<Node*>& kids = sortedChildrenRef();
    std::size_t i = 0;
    // The same split at z 0 as collectInDrawOrder in listener_order.h; the two must agree, or
    // input would reach nodes in another order than they are drawn.
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(renderer, toWorld, opacity);
    // Only this node's own drawing is culled: its children may reach far outside its box.
    if (overlaps(toWorld.boundsOf(contentSize_), renderer.viewport()))
        draw(renderer, toWorld, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, toWorld, opacity);
}

void Node::draw(Renderer&, const Affine&, float) {}

// --- Scene and Layer ---

Scene::Scene() {
    // Position (0, 0) puts the scene's corner at the origin, while scaling and rotation still
    // pivot on its centre. The window size is read once, here.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Runtime::current().director().getWinSize());
}

Scene* Scene::create() { return new Scene(); }

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Runtime::current().director().getWinSize());
}

Layer* Layer::create() {
    Layer* layer = new Layer();
    if (!layer->init()) {
        // Can be deleted at once although the constructor queued it for release: the destructor
        // blanks its slot in that list.
        delete layer;
        return nullptr;
    }
    return layer;
}

bool Layer::init() { return true; }

}  // namespace engine
