// A window's launch, as a player on a desktop without a sound card meets it: a new runtime
// with a window drawn by OpenGL (SDL's offscreen video driver, Mesa on the CPU) and the audio
// device SDL picks by itself (none answers here), the real launch, then the first frame drawn
// and presented. Counters, in milliseconds (medians over the iterations):
//   first_frame_ms   the runtime's creation to the first frame presented (target: under 150)
//   runtime_ms       of which the window, the renderer and the rest of the runtime
//   launch_ms        of which the game's launch (the splash built, its pictures decoded)
//   frame_ms         of which the first frame
//   sound_ms         the frame after, which looks for the audio device (and finds none)
// The splash's pictures are decoded while the window and its renderer are made, as the desktop
// host has it; LaunchInAWindow/OpenGL/SplashDecodedAfterTheWindow decodes them only when the
// splash is built, for comparison. LaunchInAWindow/Software is the same on SDL's software renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "desktop_host_activity.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An environment variable set (or unset) for one scope, as it was after.
class EnvFor {
public:
    EnvFor(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvFor() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvFor(const EnvFor&) = delete;
    EnvFor& operator=(const EnvFor&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

void launchInAWindow(benchmark::State& state, bool gl, bool ahead) {
    EnvFor video("SDL_VIDEODRIVER", "offscreen");
    EnvFor render("SDL_RENDER_DRIVER", gl ? "opengl" : nullptr);
    EnvFor noDriver("SDL_AUDIODRIVER", std::getenv("PROBE_AUDIO"));  // what a desktop has: SDL looks for a device itself
    const fs::path dir = fs::temp_directory_path() / ("grillvane-bench-launch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<double> first, runtime, launch, frame, sound;
    for (auto _ : state) {
        ResetGlobalsForTests();
        engine::RuntimeOptions o;
        o.window = true;
        o.audio = true;
        o.desktop = true;
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.writableDir = dir.string();
        o.windowIcon = "icon.png";
        o.echoLogToStderr = false;
        if (ahead) o.firstPictures = AppDelegate::FirstPictures();  // as the desktop host has it
        AppDelegate app;
        const auto t0 = Clock::now();
        {
            engine::Runtime rt(o);
            desktop::ConnectDesktopHost(rt, (dir / "Pictures").string());
            const auto t1 = Clock::now();
            rt.launch(app);
            const auto t2 = Clock::now();
            rt.pumpEvents();
            rt.step(1.0 / 60);
            rt.render();
            const auto t3 = Clock::now();
            rt.pumpEvents();
            rt.step(1.0 / 60);
            rt.render();
            const auto t4 = Clock::now();
            first.push_back(ms(t3 - t0));
            runtime.push_back(ms(t1 - t0));
            launch.push_back(ms(t2 - t1));
            frame.push_back(ms(t3 - t2));
            sound.push_back(ms(t4 - t3));
            state.SetIterationTime(ms(t3 - t0) / 1000.0);
        }
    }
    ResetGlobalsForTests();
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["first_frame_ms"] = median(first);
    state.counters["runtime_ms"] = median(runtime);
    state.counters["launch_ms"] = median(launch);
    state.counters["frame_ms"] = median(frame);
    state.counters["sound_ms"] = median(sound);
}

BENCHMARK_CAPTURE(launchInAWindow, OpenGL, true, true)->Name("LaunchInAWindow/OpenGL")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(launchInAWindow, OpenGLSplashAfter, true, false)
    ->Name("LaunchInAWindow/OpenGL/SplashDecodedAfterTheWindow")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(launchInAWindow, Software, false, true)->Name("LaunchInAWindow/Software")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
