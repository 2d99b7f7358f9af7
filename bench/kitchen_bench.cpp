// The kitchen's costs a player could feel: a whole frame of a busy counter (timers, actions,
// drawing) and building the scene while the fade from the calendar waits.
// Targets: a frame under 4 ms, a build under 30 ms.
//   grillvane_bench --benchmark_filter=Kitchen
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/Globals.h"
#include "bench_support.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "kitchen/CareerModeScene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A headless runtime on the built content, a store in memory, a late career day (every button
// lit, the longest orders) with the wide-screen layout.
struct KitchenBench {
    std::unique_ptr<engine::Runtime> rt;
    CareerModeScene* k = nullptr;

    KitchenBench() {
        rt = bench::HeadlessGame();
        isIphone = true;
        I5Width = 44.0f;
        WhichGames = 1;
        WhichMonth = 5, WhichDate = 29, WhichDay = 153;
    }
    ~KitchenBench() {
        rt.reset();
        ResetGlobalsForTests();
    }
    void tap(int index) {
        const engine::Vec2 at = engine::worldBox(k->ingredientButtons[std::size_t(index)]).centre();
        rt->injectTouch(engine::TouchPhase::Began, at);
        rt->step(kFrame);
        rt->injectTouch(engine::TouchPhase::Ended, at);
        rt->step(kFrame);
    }
    // Opens the kitchen and builds the first order's burger up to its top bun, so the frame
    // draws a full counter with the arrow wiggling and the patience bar running.
    // Keeps the shift clock far from its end, so a long run stays a kitchen at work (orders
    // still time out and come anew every 15 s).
    void holdClock() { k->clockDigits = {0, 1, 1, 5}; }
    void open() {
        engine::Scene* scene = CareerModeScene::createScene();
        rt->director().runWithScene(scene);
        k = dynamic_cast<CareerModeScene*>(scene->getChildren().front());
        for (int i = 0; i < 12; ++i) rt->step(kFrame);
        if (k->orderKind != 2) {
            tap(1);
            for (int f = 1; f <= k->fillingCount; ++f) tap(arrFill[f]);
        }
        for (int i = 0; i < 30; ++i) rt->step(kFrame);
    }
};

// One whole frame: input, timers, actions, release and the software drawing of the kitchen.
void BM_KitchenFrame(benchmark::State& state) {
    KitchenBench b;
    b.open();
    b.rt->setDrawEachStep(true);
    for (auto _ : state) {
        b.holdClock();
        b.rt->step(kFrame);
    }
    state.SetLabel("target < 4 ms");
}
BENCHMARK(BM_KitchenFrame)->Unit(benchmark::kMicrosecond);

// The frame without drawing: what the game itself costs.
void BM_KitchenFrameNoDraw(benchmark::State& state) {
    KitchenBench b;
    b.open();
    for (auto _ : state) {
        b.holdClock();
        b.rt->step(kFrame);
    }
}
BENCHMARK(BM_KitchenFrameNoDraw)->Unit(benchmark::kMicrosecond);

// The first build in a process: a fresh runtime per iteration, so no picture is cached yet.
void BM_KitchenBuildFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<KitchenBench>();
        state.ResumeTiming();
        engine::Scene* scene = CareerModeScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        b->rt->step(kFrame);  // releases the unused scene
        b.reset();
        state.ResumeTiming();
    }
    state.SetLabel("target < 30 ms");
}
BENCHMARK(BM_KitchenBuildFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

// Building it again, as a retry does (pictures cached).
void BM_KitchenBuildAgain(benchmark::State& state) {
    KitchenBench b;
    b.open();
    for (auto _ : state) {
        engine::Scene* scene = CareerModeScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        b.rt->step(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KitchenBuildAgain)->Unit(benchmark::kMillisecond);

}  // namespace
