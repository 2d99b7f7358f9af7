// The event log; see engine/events.h.
#include "engine/events.h"

namespace engine {

void outOfMemory();  // engine/src/log.cpp

void EventLog::record(nlohmann::json event) try {
    event["t"] = clock_ ? *clock_ : 0.0;
    events_.push_back(std::move(event));
    if (capacity_ > 0)
        while (events_.size() > capacity_) events_.pop_front();
} catch (const std::bad_alloc&) {
    outOfMemory();  // the event is lost; the game goes on
}

std::vector<nlohmann::json> EventLog::drain() {
    std::vector<nlohmann::json> out(std::make_move_iterator(events_.begin()),
                                    std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

}  // namespace engine
