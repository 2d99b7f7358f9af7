// engine/src/frame_pacer.cpp — see frame_pacer.h.
#include "frame_pacer.h"

#include <cmath>

namespace engine {

namespace {
// Presents looked at before the display's pacing is believed or found to lie.
constexpr int kPresentsJudged = 20;
}  // namespace

void FramePacer::setDisplayPeriod(double seconds) {
    period_ = seconds > 0 ? seconds : 0;
    lies_ = false;
    quick_ = seen_ = 0;
    lastShown_ = -1;
    carried_ = 0;
}

double FramePacer::stepFor(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0;
    }
    const double wall = now - last_;
    last_ = now;
    if (!displayPaces()) return wall;
    const double periods = std::floor((wall + carried_) / period_ + 0.5);
    const double step = periods * period_;
    carried_ += wall - step;
    return step;
}

double FramePacer::sleepAfter(double start, double now, bool shown, double interval) {
    if (period_ > 0 && !lies_ && shown) {
        // A present that waited for the display ends a period or more after the last one; one
        // that ends much sooner, time after time, did not wait.
        if (lastShown_ >= 0 && seen_ < kPresentsJudged) {
            ++seen_;
            if (now - lastShown_ < period_ * 0.5) ++quick_;
            if (seen_ == kPresentsJudged && quick_ * 2 > seen_) lies_ = true;
        }
        lastShown_ = now;
        if (!lies_) return 0;
    }
    if (shown) lastShown_ = now;
    const double spent = now - start;
    const double wanted = displayPaces() ? period_ : interval;
    return wanted > spent ? wanted - spent : 0;
}

}  // namespace engine
