// The running actions of every node; see action_manager.h.
#include "action_manager.h"

#include <algorithm>

#include "engine/actions.h"
#include "engine/node.h"

namespace engine {

namespace {
// Steps the actions of running, unpaused nodes and retires those that finish. add() files an
// action under its node and starts it, update() walks the targets in one or more rounds, and an
// action that finishes or is removed goes through kill(), which marks it. Marked entries and
// targets stay allocated until sweep() at the end of the outermost update(), so pointers held
// during a pass stay good. targets_ owns the targets and sets their order, while byTarget_ is the
// lookup by node.
bool active(const Node* n) { return n->isRunning() && !n->isPaused(); }
}  // namespace

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

Action* ActionManager::add(std::unique_ptr<Action> action, Node* target) {
    Target* t;
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        t = it->second;
    } else {
        auto fresh = std::make_unique<Target>();
        fresh->node = target;
        t = fresh.get();
        byTarget_.emplace(target, t);
        targets_.push_back(std::move(fresh));
    }
    auto e = std::make_unique<Entry>();
    Action* a = action.get();
    e->action = std::move(action);
    t->actions.push_back(std::move(e));
    ++t->live;
    if (passDepth_ > 0) addedInPass_ = true;
    // Started last, once the entry is filed, so code run by the start already finds the action
    // through getByTag() and count().
    a->startWithTarget(target);
    return a;
}

void ActionManager::kill(Target* t, Entry* e) {
    if (e->dead) return;
    e->dead = true;
    dirty_ = true;
    // The last live action takes its target out of the map at once. A later add() for the node
    // then builds a new Target at the end of the order, while the dead one waits for the sweep.
    if (--t->live == 0) {
        t->dead = true;
        byTarget_.erase(t->node);
    }
}

void ActionManager::remove(Action* action, const Node* target) {
    if (!action) return;
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    Target* t = it->second;
    for (auto& e : t->actions)
        if (!e->dead && e->action.get() == action) {
            kill(t, e.get());
            return;
        }
}

void ActionManager::removeByTag(int tag, const Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    Target* t = it->second;
    for (auto& e : t->actions)
        if (!e->dead && e->action->getTag() == tag) {
            kill(t, e.get());
            return;
        }
}

void ActionManager::removeAllFromTarget(const Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    Target* t = it->second;
    for (auto& e : t->actions)
        if (!e->dead) kill(t, e.get());
}

Action* ActionManager::getByTag(int tag, const Node* target) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (const auto& e : it->second->actions)
        if (!e->dead && e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

int ActionManager::count(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? 0 : it->second->live;
}

void ActionManager::update(double dt) {
    ++passDepth_;
    ++pass_;
    const float fdt = float(dt);
    // Actions run during the pass (by a callback, say) are stepped in further rounds of the
    // same pass, so every action gets its first step in the pass of the frame it was run in.
    bool again = true;
    while (again) {
        again = false;
        addedInPass_ = false;
        // Indexes, not iterators: a step may append to either vector and move its storage, while
        // the Target and Entry objects stay where they are.
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            Target* t = targets_[i].get();
            if (t->dead) continue;
            Node* node = t->node;
            for (std::size_t j = 0; j < t->actions.size() && !t->dead; ++j) {
                if (!active(node)) break;
                Entry* e = t->actions[j].get();
                // pass_ is raised before any step, so a new entry's lastPass of 0 does not match
                // it. When A's callback runs B, the next round skips A and steps B.
                if (e->dead || e->lastPass == pass_) continue;
                e->lastPass = pass_;
                Action* a = e->action.get();
                a->step(fdt);
                // The step may have removed this very action; its entry still exists but is dead,
                // and stop() is not called for it.
                if (!e->dead && a->isDone()) {
                    a->stop();
                    kill(t, e);
                }
            }
        }
        again = addedInPass_;
    }
    --passDepth_;
    if (passDepth_ == 0) sweep();
}

void ActionManager::sweep() {
    if (!dirty_) return;
    for (auto& t : targets_) {
        auto& v = t->actions;
        // remove_if keeps the order of what stays, and the stepping order rests on that.
        v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return e->dead; }), v.end());
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const auto& t) { return t->dead; }),
                   targets_.end());
    dirty_ = false;
}

}  // namespace engine
