// Per-node keyed timers; see scheduler.h for the order and timing rules.
#include "scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

namespace {
// Advances each node's timers by accumulated time and calls back the ones that fall due. timers_
// owns them and sets the firing order, while byTarget_ indexes the live ones by node. Ending a
// timer drops it from the index at once but only marks it in timers_, so positions and pointers
// stay good until the outermost update() sweeps.
bool active(const Node* n) { return n->isRunning() && !n->isPaused(); }
}  // namespace

Scheduler::Timer* Scheduler::find(const Node* target, std::string_view key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (Timer* t : it->second)
        if (t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule(Node* target, std::string key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay) {
    if (!target || !fn) return;
    if (interval < 0) interval = 0;
    // The callback passed in is dropped here too: the one first registered goes on running.
    if (Timer* t = find(target, key)) {
        t->interval = interval;  // the timer keeps its place, elapsed time, repeat and delay
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = std::move(key);
    t->fn = std::move(fn);
    t->interval = interval;
    t->delay = delay > 0 ? delay : 0;
    t->useDelay = delay > 0;
    t->repeat = repeat;
    // beginFrame() raises frame_ before opening the frame, so 0 never matches an open one.
    t->birthFrame = frameOpen_ ? frame_ : 0;
    byTarget_[target].push_back(t.get());
    timers_.push_back(std::move(t));
}

void Scheduler::kill(Timer* t) {
    if (t->dead) return;
    t->dead = true;
    dirty_ = true;
    auto it = byTarget_.find(t->target);
    if (it == byTarget_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
    if (v.empty()) byTarget_.erase(it);
}

void Scheduler::unschedule(const Node* target, std::string_view key) {
    if (Timer* t = find(target, key)) kill(t);
}

void Scheduler::unscheduleAll(const Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    // The list is moved out and walked here because kill() would erase from it during the loop.
    const std::vector<Timer*> timers = std::move(it->second);
    byTarget_.erase(it);
    for (Timer* t : timers) {
        t->dead = true;
        dirty_ = true;
    }
}

bool Scheduler::isScheduled(const Node* target, std::string_view key) const {
    return find(target, key) != nullptr;
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto& [node, v] : byTarget_) n += v.size();
    return n;
}

void Scheduler::fire(Timer* t, float arg) {
    // The first firing is not a repeat: with repeat 2, fired must reach 3 to end the timer.
    ++t->fired;
    // The last firing unschedules before the call, so the callback may schedule the same key
    // again and get a fresh timer.
    if (t->repeat != kRepeatForever && t->fired > t->repeat) kill(t);
    t->fn(arg);  // the timer object outlives the call even when it dies meanwhile
}

void Scheduler::update(double dt) {
    ++passDepth_;
    const std::size_t n = timers_.size();  // timers born during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead || (frameOpen_ && t->birthFrame == frame_)) continue;
        const Node* node = t->target;
        if (!active(node)) continue;
        t->elapsed += dt;
        if (t->useDelay) {
            // With delay 0.5, interval 0.2 and 0.95 elapsed, the delay fires once and the 0.45
            // left pays for two intervals below.
            if (t->elapsed + kEpsilon < t->delay) continue;
            t->elapsed -= t->delay;
            t->useDelay = false;
            fire(t, float(t->delay));
            if (t->interval <= 0) {
                t->elapsed = 0;
                continue;
            }
        } else if (t->interval <= 0) {
            t->elapsed = 0;
            fire(t, float(dt));
            continue;
        }
        // dead is tested before the node, which a callback may have released. A callback may also
        // set the interval to 0, which would keep this loop going forever. kEpsilon is needed
        // because 0.1f widened to double lies just above 0.1, so six 1/60 steps would fall short.
        while (!t->dead && t->interval > 0 && active(node) && t->elapsed + kEpsilon >= t->interval) {
            t->elapsed -= t->interval;
            fire(t, float(t->interval));
        }
    }
    --passDepth_;
    // A callback may call update() itself; sweeping in that inner pass would shift the positions
    // the outer loop still walks.
    if (passDepth_ == 0) sweep();
}

void Scheduler::sweep() {
    if (!dirty_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }),
                  timers_.end());
    dirty_ = false;
}

}  // namespace engine
