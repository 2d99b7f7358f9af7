// The career calendar's costs a player could feel: the per-frame pass (372 "DateFill" reads,
// the marks, the date under the last touch with its eleven keys, the month name), its drawn
// frame, and building the scene (~1,100 nodes, 372 TrueType date numbers) while the fade from
// mode selection waits.
//   grillvane_bench --benchmark_filter=Calendar
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "bench_support.h"
#include "app/StoredKeys.h"
#include "career/CalendarScene.h"
#include "engine/engine.h"
#include "engine/inspect.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A headless runtime on the built content with a store in memory, a career well into the
// year (every working date of January to April reached) and the calendar open in April.
struct CalendarBench {
    std::unique_ptr<engine::Runtime> rt;
    CalendarScene* cal = nullptr;

    CalendarBench() {
        rt = bench::HeadlessGame();
        isIphone = true;
        I5Width = 44.0f;
        for (int m = 1; m <= 4; ++m)
            for (int d = 1; d <= 31; ++d)
                if (d % 7 != 0) rt->store().setBoolForKey(DayKey(kDateFill, m, d), true);
        WhichGames = 1;
        // The career stands on April 10, as stored: the calendar opens on it.
        rt->store().setIntegerForKey("WhichMonth", 4);
        rt->store().setIntegerForKey("WhichDate", 10);
        rt->store().setIntegerForKey("WhichDay", 3 * 31 + 10);
        WhichMonth = 4, WhichDate = 10, WhichDay = 3 * 31 + 10;
    }
    ~CalendarBench() {
        rt.reset();
        ResetGlobalsForTests();
    }
    // Opens the calendar and touches April 9, so the pass also reads that date's record.
    void open() {
        engine::Scene* scene = CalendarScene::createScene();
        rt->director().runWithScene(scene);
        cal = dynamic_cast<CalendarScene*>(scene->getChildren().front());
        const engine::Vec2 at = engine::worldBox(cal->getDateBox(4, 9)).centre();
        rt->injectTouch(engine::TouchPhase::Began, at);
        rt->step(kFrame);
        rt->injectTouch(engine::TouchPhase::Ended, at);
        for (int i = 0; i < 60; ++i) rt->step(kFrame);
    }
};

// The pass alone, as the scheduler calls it every frame.
void BM_CalendarFramePass(benchmark::State& state) {
    CalendarBench b;
    b.open();
    for (auto _ : state) b.cal->update(0);
    state.SetLabel(std::to_string(WhichDate) + " under the touch");
}
BENCHMARK(BM_CalendarFramePass)->Unit(benchmark::kMicrosecond);

// A whole frame of the open calendar (input, timers, actions, release; no drawing).
void BM_CalendarFrame(benchmark::State& state) {
    CalendarBench b;
    b.open();
    for (auto _ : state) b.rt->step(kFrame);
}
BENCHMARK(BM_CalendarFrame)->Unit(benchmark::kMicrosecond);

// A whole drawn frame of the open calendar in the software renderer: its still pictures come
// from the picture the calendar keeps, and only what moves on them is drawn again. Arg 0: nothing
// moves but the play button's pulse; arg 1: a date tapped every 45 frames pulses as well.
// Counters: the kept picture's redraws per frame, whole and partial, and its pixels drawn again.
void BM_CalendarDrawnFrame(benchmark::State& state) {
    CalendarBench b;
    b.open();
    const bool taps = state.range(0) != 0;
    const engine::Vec2 at = engine::worldBox(b.cal->getDateBox(4, 2)).centre();  // a reached date of the month shown
    const engine::KeptLayer::Counts before = b.cal->keptCounts();
    long frames = 0;
    for (auto _ : state) {
        if (taps && frames % 45 == 0) b.rt->injectTouch(engine::TouchPhase::Began, at);
        if (taps && frames % 45 == 1) b.rt->injectTouch(engine::TouchPhase::Ended, at);
        b.rt->step(kFrame);
        b.rt->render();
        ++frames;
    }
    const engine::KeptLayer::Counts after = b.cal->keptCounts();
    const double n = double(std::max(1L, frames));
    state.counters["whole_per_frame"] = double(after.whole - before.whole) / n;
    state.counters["partly_per_frame"] = double(after.partly - before.partly) / n;
    state.counters["pixels_per_frame"] = double(after.pixelsDrawn - before.pixelsDrawn) / n;
    state.counters["direct_per_frame"] = double(after.direct - before.direct) / n;
}
BENCHMARK(BM_CalendarDrawnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Building the scene as mode selection does, the first time in a process: a fresh runtime per
// iteration, so no picture or rendered text is cached yet.
void BM_CalendarBuildFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<CalendarBench>();
        state.ResumeTiming();
        engine::Scene* scene = CalendarScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        b->rt->step(kFrame);  // releases the unused scene
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CalendarBuildFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same first build with the pictures already decoded (as after a preload): what is left is
// the calendar's own work, its ~1,100 nodes and the first rendering of its TrueType texts.
void BM_CalendarBuildFirstPicturesLoaded(benchmark::State& state) {
    static const char* const kPictures[] = {
        "career_bg.png",          "career_bg2.png",          "career_calendar.png",       "career_mobile_bill.png",
        "calendar_box_grey_1.png", "calendar_box_grey_2.png", "calendar_box_red_1.png",    "calendar_box_red_2.png",
        "career_calendar_right.png", "career_calendar_circle.png", "career_btn_back.png",
        "career_btn_calendar_next.png", "career_btn_mobile_next.png",
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<CalendarBench>();
        engine::Node* keep = engine::Node::create();
        for (const char* p : kPictures) keep->addChild(engine::Sprite::create(p));
        state.ResumeTiming();
        engine::Scene* scene = CalendarScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        b->rt->step(kFrame);
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CalendarBuildFirstPicturesLoaded)->Unit(benchmark::kMillisecond)->Iterations(10);

// Building it again in the same process (pictures and date numbers cached).
void BM_CalendarBuildAgain(benchmark::State& state) {
    CalendarBench b;
    b.open();
    for (auto _ : state) {
        engine::Scene* scene = CalendarScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        b.rt->step(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CalendarBuildAgain)->Unit(benchmark::kMillisecond);

}  // namespace
