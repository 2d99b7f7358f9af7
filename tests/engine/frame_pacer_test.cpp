// How a window's frames keep time: paced by the display where its presents wait for it, by the
// engine's timer where they do not or only say they do.
#include "frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::FramePacer;

// A frame's start, `jitter` of a period early or late in a fixed pattern (the wall clock as a
// loop reads it on a busy machine).
double startOf(int frame, double period, double jitter) {
    static const double pattern[] = {0.0, 0.3, -0.2, 0.45, -0.4, 0.1, -0.05, 0.25};
    return frame * period + pattern[frame % 8] * jitter * period;
}

TEST(FramePacer, OnA120Or144HzDisplayEveryStepIsWholePeriodsAndTheClockKeepsTheWall) {
    for (const double hz : {60.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        const double period = 1.0 / hz;
        FramePacer pacer;
        pacer.setDisplayPeriod(period);
        ASSERT_TRUE(pacer.displayPaces());
        pacer.stepFor(startOf(0, period, 1));
        double game = 0;
        for (int f = 1; f <= 1000; ++f) {
            // Now and then a frame comes two periods late (a slow step).
            const int at = f + f / 100;
            const double start = startOf(at, period, 1);
            const double step = pacer.stepFor(start);
            const double periods = step / period;
            EXPECT_NEAR(periods, std::round(periods), 1e-9) << "frame " << f;
            EXPECT_GE(std::round(periods), 0);
            game += step;
            EXPECT_LE(std::fabs(game - (start - startOf(0, period, 1))), period / 2 + 1e-9) << "frame " << f;
            // A present that waited for the display: nothing to sleep.
            EXPECT_EQ(pacer.sleepAfter(start, start + period * 0.9, true, 1.0 / 60), 0) << "frame " << f;
        }
        EXPECT_FALSE(pacer.displayLies());
    }
}

TEST(FramePacer, PresentsThatDoNotWaitHandThePacingToTheTimer) {
    const double period = 1.0 / 60, interval = 1.0 / 60;
    FramePacer pacer;
    pacer.setDisplayPeriod(period);
    double now = 0;
    pacer.stepFor(now);
    int frames = 0;
    // Presents that return at once (a virtual X server): the loop would spin.
    while (!pacer.displayLies() && frames < 100) {
        const double start = now;
        pacer.stepFor(start);
        now = start + 0.001;
        now += pacer.sleepAfter(start, now, true, interval);
        ++frames;
    }
    ASSERT_TRUE(pacer.displayLies()) << "never found out";
    EXPECT_LE(frames, 25);
    EXPECT_FALSE(pacer.displayPaces());
    // From then on the timer: the rest of the interval is slept, steps are the wall's.
    EXPECT_NEAR(pacer.sleepAfter(now, now + 0.004, true, interval), interval - 0.004, 1e-12);
    pacer.stepFor(now);
    EXPECT_NEAR(pacer.stepFor(now + 0.0173), 0.0173, 1e-12);
}

TEST(FramePacer, WithoutVsyncAndForFramesThatShowNothing) {
    // No vsync: the timer, the wall's steps.
    FramePacer timer;
    EXPECT_FALSE(timer.displayPaces());
    timer.stepFor(1.0);
    EXPECT_NEAR(timer.stepFor(1.02), 0.02, 1e-12);
    EXPECT_NEAR(timer.sleepAfter(1.02, 1.025, true, 1.0 / 60), 1.0 / 60 - 0.005, 1e-12);
    EXPECT_EQ(timer.sleepAfter(1.02, 1.05, true, 1.0 / 60), 0) << "a long frame sleeps nothing";
    // Paced by a 144 Hz display, a frame that presents nothing does not wait for it: slept out to
    // the next period, not spun.
    FramePacer display;
    display.setDisplayPeriod(1.0 / 144);
    EXPECT_NEAR(display.sleepAfter(2.0, 2.001, false, 1.0 / 60), 1.0 / 144 - 0.001, 1e-12);
}

}  // namespace
