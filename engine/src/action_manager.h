// engine/src/action_manager.h — the running actions of every node.
//
// Targets are stepped in the order they first got an action, each target's actions in the
// order they were run. Stopping an action only marks it; the object is destroyed after the
// pass, so an action (or a callback inside one) may stop any action, run new ones, or remove
// its node. An action run during the pass gets its first step (elapsed 0) in the same pass.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    Action* add(std::unique_ptr<Action> action, Node* target);  // starts it now
    void remove(Action* action, const Node* target);  // harmless when gone
    void removeByTag(int tag, const Node* target);    // the first live one with the tag
    void removeAllFromTarget(const Node* target);
    Action* getByTag(int tag, const Node* target) const;
    int count(const Node* target) const;              // live actions
    void update(double dt);
    std::size_t targetCount() const { return byTarget_.size(); }

private:
    struct Entry {
        std::unique_ptr<Action> action;
        std::uint64_t lastPass = 0;
        bool dead = false;
    };
    struct Target {
        Node* node = nullptr;
        std::vector<std::unique_ptr<Entry>> actions;
        int live = 0;
        bool dead = false;
    };
    void kill(Target* t, Entry* e);
    void sweep();

    std::vector<std::unique_ptr<Target>> targets_;
    std::unordered_map<const Node*, Target*> byTarget_;  // live targets only
    std::uint64_t pass_ = 0;
    int passDepth_ = 0;
    bool addedInPass_ = false;
    bool dirty_ = false;
};

}  // namespace engine
