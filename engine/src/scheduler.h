// engine/src/scheduler.h — per-node keyed timers.
//
// Order: timers fire in the order they were first scheduled (a global sequence); scheduling a
// key again keeps the timer's place. A timer registered during a frame starts accumulating in
// the next frame's pass, so a 0.1 s timer scheduled from a touch handler fires six 1/60 s
// frames later. Timers fire by accumulated time, once per due interval, catching up within one
// long frame. Unscheduling marks a timer dead; dead timers are swept after the pass, so a
// callback may unschedule itself or others, schedule new timers, or release its node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    void schedule(Node* target, std::string key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay);
    void unschedule(const Node* target, std::string_view key);
    void unscheduleAll(const Node* target);
    bool isScheduled(const Node* target, std::string_view key) const;

    // The runtime brackets each frame so timers born inside it wait for the next pass.
    void beginFrame() { ++frame_; frameOpen_ = true; }
    void endFrame() { frameOpen_ = false; }
    void update(double dt);

    std::size_t timerCount() const;                  // live timers, for tests
    static constexpr double kEpsilon = 1e-6;

private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        std::function<void(float)> fn;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned fired = 0;
        std::uint64_t birthFrame = 0;
        bool useDelay = false;
        bool dead = false;
    };
    Timer* find(const Node* target, std::string_view key) const;
    void kill(Timer* t);
    void fire(Timer* t, float arg);
    void sweep();

    std::vector<std::unique_ptr<Timer>> timers_;     // in scheduling order
    std::unordered_map<const Node*, std::vector<Timer*>> byTarget_;  // live timers only
    std::uint64_t frame_ = 0;
    bool frameOpen_ = false;
    int passDepth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
