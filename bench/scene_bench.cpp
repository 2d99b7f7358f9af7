// Costs of every scene with the real content on the headless runtime (software renderer):
//   SceneBuild/<scene>     building the scene (createScene), textures already loaded; the
//                          counters cold_ms (median of nine) and cold_max_ms are first builds,
//                          with no picture of the scene decoded before (target: one frame,
//                          16.7 ms)
//   SceneFrames/<scene>/software   a played minute in the scene (3,600 frames with a player's
//                          touches) drawn by the headless runtime's software renderer (each frame
//                          drawn again only where it changed, as every headless frame is): median and
//                          99th percentile of the update (step) and the draw, and of the whole
//                          frame, in milliseconds; frame_p99_screens is that p99 over the median of
//                          one opaque full-screen copy measured beside it (BM_ScreenCopy; goal: 6);
//                          pictures_MiB and scaled_copies_MiB, the scene's decoded pictures and the
//                          software renderer's copies of them scaled to the sizes drawn
//   SceneFrames/<scene>/opengl     the same in a window (SDL's offscreen video driver) drawn by the
//                          OpenGL renderer, as a desktop window draws (Mesa, on the CPU here). Each
//                          frame's draw waits until the GPU has finished it (glFinish): the driver
//                          queues otherwise, and the frames it blocks on pay for the others.
//                          GRILLVANE_BENCH_DEAREST=N lists each scene's N dearest software frames on
//                          stderr, with what the renderer did in them (what a p99 frame pays for)
//   LaunchToFirstFrame     a new runtime, the real launch and the first frame drawn: a fresh
//                          install (first-run values flushed) and a second launch
// Targets: every frame under 4 ms, every build (a first one too) within a frame, 16.7 ms, launch
// under 250 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "career/CalendarScene.h"
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "desktop_host_activity.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/Catalogue.h"
#include "kitchen/TimerModeScene.h"
#include "menus/LavelScreen.h"
#include "menus/MainScene.h"
#include "menus/SplashScreen.h"
#include "platform.h"
#include "screen_copy.h"
#include "sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

fs::path scratchDir(const std::string& tag) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path p = base / ("grillvane-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    return p;
}

// A launched game on a headless runtime over a data folder of its own.
struct Game {
    fs::path dir;
    AppDelegate app;
    std::unique_ptr<engine::Runtime> rt;

    explicit Game(const std::string& tag, bool gl = false) : dir(scratchDir(tag)) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (gl) setenv("SDL_RENDER_DRIVER", "opengl", 1);
        start(gl);
        if (gl) unsetenv("SDL_RENDER_DRIVER");
    }
    void start(bool window) {
        ResetGlobalsForTests();
        engine::RuntimeOptions o;
        o.window = window;
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.writableDir = dir.string();
        o.seed = 99;
        o.echoLogToStderr = false;
        rt = std::make_unique<engine::Runtime>(o);
        desktop::ConnectDesktopHost(*rt, (dir / "Pictures").string());
        rt->launch(app);
    }
    ~Game() {
        rt.reset();
        ResetGlobalsForTests();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void run(engine::Scene* s) {
        engine::director().replaceScene(s);
        rt->step(kFrame);
    }
    void tap(engine::Vec2 p) {
        rt->injectTouch(engine::TouchPhase::Began, p);
        rt->injectTouch(engine::TouchPhase::Ended, p);
    }
};

struct SceneCase {
    const char* name;
    std::function<void(Game&)> prepare;                  // globals and store before the build
    std::function<engine::Scene*()> create;
    std::function<void(Game&, int frame, std::mt19937&)> play;  // a player's touches, per frame
};

// The centre of the first visible node of the running scene showing `file`.
std::optional<engine::Vec2> centreOf(const std::string& file) {
    std::optional<engine::Vec2> out;
    std::function<void(engine::Node*)> visit = [&](engine::Node* n) {
        if (out || !n->isVisible()) return;
        if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getTextureFile() == file) out = engine::worldBox(n).centre();
        for (engine::Node* c : n->getChildren()) visit(c);
    };
    if (engine::Scene* s = engine::director().getRunningScene()) visit(s);
    return out;
}

// The kitchen player: every 1.25 s it reads the order card and taps it in, one item a frame.
void playKitchen(Game& g, int frame, std::mt19937&) {
    static std::vector<engine::Vec2> queue;
    if (frame == 0) queue.clear();
    if (!queue.empty()) {
        g.tap(queue.front());
        queue.erase(queue.begin());
        return;
    }
    if (frame % 75 != 10) return;
    engine::Scene* scene = engine::director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return;
    struct Icon { int index; float y; };
    std::vector<Icon> burger;
    int side = 0;
    for (engine::Node* n : scene->getChildren().front()->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        if (!s || !s->isVisible()) continue;
        int index = 0;
        char tail = 0;
        if (std::sscanf(s->getTextureFile().c_str(), "Task_%d.pn%c", &index, &tail) != 2) continue;
        if (catalogue::isSide(index)) side = index;
        else burger.push_back({index, s->getPositionY()});
    }
    std::sort(burger.begin(), burger.end(), [](const Icon& a, const Icon& b) { return a.y < b.y; });
    for (const Icon& i : burger)
        if (auto c = centreOf(catalogue::at(i.index).thumbnail)) queue.push_back(*c);
    if (side)
        if (auto c = centreOf(catalogue::at(side).thumbnail)) queue.push_back(*c);
}

const std::vector<SceneCase>& cases() {
    static const std::vector<SceneCase> all = {
        {"Splash", {}, [] { return SplashScreen::createScene(); }, {}},
        {"MainMenu", {}, [] { return MainScene::createScene(); },
         [](Game& g, int f, std::mt19937&) {
             if (f % 300 == 200)
                 if (auto c = centreOf("btn_music_on.png") ? centreOf("btn_music_on.png") : centreOf("btn_music_off.png")) g.tap(*c);
         }},
        {"ModeSelection", {}, [] { return LavelScreen::createScene(); },
         [](Game& g, int f, std::mt19937& r) {
             if (f % 90 == 0) g.tap({float(std::uniform_int_distribution<int>(700, 1000)(r)), 100.0f});
         }},
        {"Calendar",
         [](Game& g) {
             for (int d = 1; d <= 31; ++d)
                 if (d % 7) g.rt->store().setBoolForKey("DateFill_1_" + std::to_string(d), true);
         },
         [] { return CalendarScene::createScene(); },
         [](Game& g, int f, std::mt19937& r) {
             // Picks dates now and then; the panel follows.
             if (f % 45 == 0) {
                 const int d = std::uniform_int_distribution<int>(1, 31)(r) - 1;
                 g.tap({float(83.514 + 99 * (d % 7)) * 0.85f + 512 * 0.15f, float(566.451 - 92 * (d / 7))});
             }
         }},
        {"CareerKitchen",
         [](Game&) {
             WhichMonth = 5;
             WhichDate = 29;
             WhichDay = 4 * 31 + 29;  // a late day: every ingredient, the longest clock (1:15)
         },
         [] { return CareerModeScene::createScene(); }, playKitchen},
        {"TimeAttack",
         [](Game&) {
             TimerModeCount = 5;
             TotalTaskMoney = 190;  // raised to 200 by the build: a 2:00 clock
         },
         [] { return TimerModeScene::createScene(); }, playKitchen},
        {"Creator", {}, [] { return BurgerCreatorModeScene::createScene(); },
         [](Game& g, int f, std::mt19937& r) {
             // A burger of up to thirteen layers and six sides, then the bell, over and over.
             const int k = (f / 30) % 24;
             if (f % 30 != 0) return;
             int index = 0;
             if (k == 0) index = 1;
             else if (k < 12) index = std::uniform_int_distribution<int>(2, 11)(r);
             else if (k == 12) index = 12;
             else if (k < 19) index = std::uniform_int_distribution<int>(13, 18)(r);
             if (index) {
                 if (auto c = centreOf(catalogue::at(index).thumbnail)) g.tap(*c);
             } else if (k == 20) {
                 if (auto c = centreOf("game_service_bell_normal.png")) g.tap(*c);
             }
         }},
        {"Results",
         [](Game&) {
             WhichGames = 1;
             SCORE = TotalGetMoney = 350;
             TotalMixburgerDrink = 38;
             TotalBurger = 30;
         },
         [] { return GameOverScene::createScene(); },
         [](Game& g, int f, std::mt19937&) {
             if (f % 120 == 0) g.tap({512, 700});
         }},
        {"PauseOverKitchen", [](Game&) { WhichDay = 40; WhichMonth = 2; WhichDate = 9; },
         [] { return CareerModeScene::createScene(); },
         [](Game& g, int f, std::mt19937&) {
             if (f == 30)
                 if (auto c = centreOf("game_btn_pause.png")) g.tap(*c);
         }},
    };
    return all;
}

// A first build: nothing of the scene in the picture cache, and nothing that shows one of its
// pictures still on the screen (the running scene is replaced by an empty one and gone).
double coldBuild(Game& g, const SceneCase& c) {
    g.run(engine::Scene::create());
    g.rt->step(kFrame);
    engine::textures().removeAllTextures();
    engine::textures().removeUnusedTextures();
    if (c.prepare) c.prepare(g);
    const auto t0 = Clock::now();
    engine::Scene* s = c.create();
    const double t = ms(Clock::now() - t0);
    g.run(s);
    return t;
}

void sceneBuild(benchmark::State& state, const SceneCase& c) {
    Game g("build");
    g.rt->step(kFrame);
    std::vector<double> cold;
    for (int i = 0; i < 9; ++i) cold.push_back(coldBuild(g, c));
    std::vector<double> times;
    for (auto _ : state) {
        if (c.prepare) c.prepare(g);
        const auto t0 = Clock::now();
        engine::Scene* s = c.create();
        const double t = ms(Clock::now() - t0);
        state.SetIterationTime(t / 1000.0);
        times.push_back(t);
        g.run(s);  // the old scene goes, as in the game
    }
    std::sort(times.begin(), times.end());
    std::sort(cold.begin(), cold.end());
    state.counters["cold_ms"] = cold[cold.size() / 2];
    state.counters["cold_max_ms"] = cold.back();
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}

// Waits until the GPU has drawn all that was asked of it (the GL context is the renderer's own,
// current on this thread).
void finishGpu() {
    using Finish = void (*)();
    const auto glFinish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));  // per context: the driver may be reloaded
    SDL_RenderFlush(static_cast<SDL_Renderer*>(engine::platform().nativeRenderer()));
    if (glFinish) glFinish();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// GRILLVANE_BENCH_DEAREST=N: the N dearest frames of each scene, with what the renderer did in
// them, on stderr (what a p99 frame pays for).
struct FrameLog {
    int frame;
    double ms;
    double updateMs;  // of it
    engine::sdl::SdlRenderer::Counts counts;
};

void printDearest(const char* scene, std::vector<FrameLog> log, int n) {
    std::sort(log.begin(), log.end(), [](const FrameLog& a, const FrameLog& b) { return a.ms > b.ms; });
    for (int i = 0; i < n && i < int(log.size()); ++i) {
        const FrameLog& l = log[std::size_t(i)];
        const auto& k = l.counts;
        std::fprintf(stderr,
                     "%s frame %d: %.3f ms (update %.3f): copies %d (scaled %d, made %d, in parts %d, copied by the engine "
                     "%d, blended by it %d, tinted or faded %d, scaled straight %d), turned %d (by the engine %d), "
                     "triangles %d (copied %d), fills %d, hidden %d, clears %d; %s\n",
                     scene, l.frame, l.ms, l.updateMs, k.copies, k.fromScaled, k.scaledMade, k.inParts, k.copiedHere,
                     k.blendedPlainHere, k.blendedHere, k.scaledHere, k.turned, k.turnedHere, k.triangles, k.trianglesCopied,
                     k.fills, k.hidden, k.clears,
                     k.whole ? "drawn whole"
                             : ("drawn again in " + std::to_string(k.changedRects) + " rectangles of " +
                                std::to_string(k.changedPixels) + " pixels, " + std::to_string(k.unchanged) + " draws left as they were")
                                   .c_str());
    }
}

void sceneFrames(benchmark::State& state, const SceneCase& c, bool gl) {
    const char* dearestEnv = std::getenv("GRILLVANE_BENCH_DEAREST");
    const int dearest = dearestEnv ? std::atoi(dearestEnv) : 0;
    std::vector<FrameLog> log;
    std::vector<double> update, draw, frame;
    bench::ScreenCopy floor;
    double screen = 0;  // the floor's median, beside the scene: before and after it
    for (auto _ : state) {
        if (!gl) screen = floor.medianMs();
        Game g("frames", gl);
        g.rt->step(kFrame);
        if (c.prepare) c.prepare(g);
        g.run(c.create());
        std::mt19937 random(7);
        const int frames = std::string(c.name) == "Splash" ? 55 : 3600;  // the splash lasts a second
        for (int f = 0; f < frames; ++f) {
            if (c.play) c.play(g, f, random);
            const auto t0 = Clock::now();
            g.rt->step(kFrame);
            const auto t1 = Clock::now();
            g.rt->render();
            if (gl) finishGpu();
            const auto t2 = Clock::now();
            update.push_back(ms(t1 - t0));
            draw.push_back(ms(t2 - t1));
            frame.push_back(ms(t2 - t0));
            if (dearest > 0)
                if (engine::sdl::SdlRenderer* r = engine::sdl::currentRenderer()) log.push_back({f, ms(t2 - t0), ms(t1 - t0), r->counts()});
        }
        if (dearest > 0) printDearest(c.name, log, dearest);
        double total = 0;
        for (double f : frame) total += f;
        state.SetIterationTime(total / 1000.0);
        if (!gl) screen = (screen + floor.medianMs()) / 2;
        // What the scene's pictures take after its minute: decoded, and scaled copies of them.
        state.counters["pictures_MiB"] = double(engine::textures().pixelBytes()) / (1 << 20);
        if (engine::sdl::SdlRenderer* r = engine::sdl::currentRenderer())
            state.counters["scaled_copies_MiB"] = double(r->scaledCopyBytes()) / (1 << 20);
    }
    state.counters["update_median_ms"] = percentile(update, 0.5);
    state.counters["update_p99_ms"] = percentile(update, 0.99);
    state.counters["draw_median_ms"] = percentile(draw, 0.5);
    state.counters["draw_p99_ms"] = percentile(draw, 0.99);
    state.counters["frame_median_ms"] = percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = percentile(frame, 0.99);
    state.counters["frame_max_ms"] = percentile(frame, 1.0);
    if (!gl && screen > 0) {
        state.counters["screen_ms"] = screen;
        state.counters["frame_p99_screens"] = percentile(frame, 0.99) / screen;
    }
}

void launchToFirstFrame(benchmark::State& state, bool freshInstall) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path dir = scratchDir(freshInstall ? "fresh" : "again");
    std::vector<double> times;
    for (auto _ : state) {
        if (freshInstall) fs::remove_all(dir);
        ResetGlobalsForTests();
        const auto t0 = Clock::now();
        {
            engine::RuntimeOptions o;
            o.window = false;
            o.resourceDir = GRILLVANE_RESOURCES_DIR;
            o.writableDir = dir.string();
            o.echoLogToStderr = false;
            engine::Runtime rt(o);
            desktop::ConnectDesktopHost(rt, (dir / "Pictures").string());
            AppDelegate app;
            rt.launch(app);
            rt.step(kFrame);
            rt.render();
            const double t = ms(Clock::now() - t0);
            times.push_back(t);
            state.SetIterationTime(t / 1000.0);
        }
    }
    ResetGlobalsForTests();
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
}

const bool registered = [] {
    for (const SceneCase& c : cases()) {
        benchmark::RegisterBenchmark((std::string("SceneBuild/") + c.name).c_str(), sceneBuild, c)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
    }
    for (const bool gl : {false, true})
        for (const SceneCase& c : cases()) {
            benchmark::RegisterBenchmark((std::string("SceneFrames/") + c.name + (gl ? "/opengl" : "/software")).c_str(),
                                         sceneFrames, c, gl)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::RegisterBenchmark("LaunchToFirstFrame/FreshInstall", launchToFirstFrame, true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("LaunchToFirstFrame/SecondLaunch", launchToFirstFrame, false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    return true;
}();

}  // namespace
