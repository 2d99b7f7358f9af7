// engine/src/frame_pacer.h — how a window's frames keep time: paced by the display where its
// presents wait for it (vsync), by the engine's timer where they do not, or where they say they do
// and do not (a virtual X server, some drivers).
//
// Paced by the display, a frame's game time is the wall time since the last one in whole refresh
// periods, the rest carried to the next frame: on a 120 or 144 Hz display every step is exactly a
// period (or two, after a late frame) and the game's clock never drifts from the wall by more than
// half of one. A frame that shows nothing (its draws were the last one's) does not wait for the
// display, so it is slept out to the next period. Paced by the timer, frames are slept out to the
// engine's animation interval and step by the wall time they took.
#pragma once

#include <cstddef>

namespace engine {

class FramePacer {
public:
    // The display's refresh period where presents are asked to wait for it, 0 where they are not.
    void setDisplayPeriod(double seconds);
    // Whether the display paces the frames now: asked for, and not found to lie.
    bool displayPaces() const { return period_ > 0 && !lies_; }
    bool displayLies() const { return lies_; }

    // The game time of the frame that begins at `now` (wall seconds).
    double stepFor(double now);
    // After a frame that began at `start` and is done at `now`, `shown` when it presented: how long
    // to sleep before the next one, `interval` being the engine's timer's.
    double sleepAfter(double start, double now, bool shown, double interval);

private:
    double period_ = 0;
    bool lies_ = false;
    bool started_ = false;
    double last_ = 0;       // the last frame's beginning
    double carried_ = 0;    // wall time not yet stepped (paced by the display)
    double lastShown_ = -1; // when the last shown frame was done
    int quick_ = 0, seen_ = 0;  // shown frames done much sooner than a period after the last, of those seen
};

}  // namespace engine
