// engine/events.h — the event log. Every effect played, music change, volume change, host
// call, store write and flush, message box, log line and scene replacement is appended here
// as a JSON object with "t" (game seconds) and "kind". Tests and the scripted runner read it;
// it is the same code path the player gets.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class EventLog {
public:
    void record(nlohmann::json event);               // adds "t"; `event` carries "kind"
    std::vector<nlohmann::json> drain();             // everything since the last drain
    const std::deque<nlohmann::json>& pending() const { return events_; }
    void clear() { events_.clear(); }
    void setClock(const double* t) { clock_ = t; }
    // Keeps at most this many undrained events (oldest dropped), so a long unattended run
    // cannot grow without end. 0 = no limit.
    void setCapacity(std::size_t n) { capacity_ = n; }
private:
    std::deque<nlohmann::json> events_;
    const double* clock_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace engine
