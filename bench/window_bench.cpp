// The game in a real X window (Xvfb, no GPU: Mesa draws OpenGL on the CPU here), run as a player
// runs it (build/bin/grillvane, driven through its scripted runner at the wall clock's speed), per
// renderer and scene. Counters:
//   cpu_pct          the game process's CPU over the measured seconds, as a share of one core
//   frame_p50_ms     a frame's cost (events, step, drawing, present), median
//   frame_p99_ms     and 99th percentile
//   presents_per_s   frames that put something on the screen, per second
//   peak_mb          the process's peak resident memory so far (VmHWM)
// Scenes: the main menu, the calendar, a career kitchen taking a tap every 0.25 s, and a paused
// kitchen, each measured for kMeasuredSeconds after it has settled; "software" is what the game
// chooses on this machine (--renderer auto picks it where OpenGL is drawn by the CPU), "opengl" is
// OpenGL drawn by the CPU, for comparison in the same run.
//   WindowLaunch/*: from the process's start (just before it is forked) to its first frame shown
//   (the moment the game says it presented it, on the monotonic clock both read), without and with
//   a window manager (openbox), the window fitted to the display as a player's first window is;
//   first_frame_ms, the median of kLaunches. "software" is the software renderer asked for, which
//   skips finding out what OpenGL would cost.
// Skipped (an error line) where Xvfb is missing.
#ifdef GRILLVANE_BIN  // with the desktop game built
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kitchen/Catalogue.h"
#include "runner_process.h"
#include "scene_view.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using testsupport::RunnerProcess;

constexpr double kMeasuredSeconds = 6.0;
constexpr int kLaunches = 5;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The process's user and system CPU seconds so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// The process's peak resident memory, MB.
double peakMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

class WindowGame {
public:
    WindowGame(const std::string& display, const std::string& renderer, const fs::path& data, bool sized = true)
        : game_(args(renderer, data, sized), {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}}) {}
    RunnerProcess& process() { return game_; }
    json scene() {
        const json s = game_.ask("scene");
        return s.is_object() ? s["scene"] : json();
    }
    json frames() {
        const json f = game_.ask("frames");
        return f.is_object() ? f["frames"] : json();
    }
    void send(const std::string& line) { game_.send(line); }
    void tapAt(engine::Vec2 p) { send("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    bool waitFor(const std::string& layer, double seconds = 10) {
        for (double t = 0; t <= seconds; t += 0.1) {
            if (bot::layerType(scene()) == layer) return true;
            send("wait 0.1");
        }
        return false;
    }
    bool tap(const std::string& picture) {
        const json s = scene();
        const json* n = bot::findTexture(s, picture);
        if (!n) return false;
        tapAt(bot::centreOf(*n));
        return true;
    }
    void quit() {
        send("quit");
        game_.wait();
    }

private:
    static std::vector<std::string> args(const std::string& renderer, const fs::path& data, bool sized) {
        std::vector<std::string> a{"--script", "-", "--data-dir", data.string(), "--seed", "5", "--renderer", renderer};
        if (sized) a.insert(a.end(), {"--window", "1024x768"});
        return a;
    }
    RunnerProcess game_;
};

struct Scene {
    const char* name;
    bool (*reach)(WindowGame&);
    void (*play)(WindowGame&, double seconds);  // what the player does while it is measured
};

bool toMenu(WindowGame& g) {
    if (!g.waitFor("MainScene")) return false;
    g.send("wait 2");
    return true;
}
bool toCalendar(WindowGame& g) {
    if (!toMenu(g) || !g.tap("btn_play.png") || !g.waitFor("LavelScreen")) return false;
    g.send("wait 0.6");
    if (!g.tap("btn_career_mode.png") || !g.waitFor("CalendarScene")) return false;
    g.send("wait 1.5");
    return true;
}
bool toKitchen(WindowGame& g) {
    if (!toCalendar(g) || !g.tap("career_btn_mobile_next.png") || !g.waitFor("CareerModeScene")) return false;
    g.send("wait 1");
    g.tapAt({512, 384});  // the day's card goes
    g.send("wait 1");
    return true;
}
bool toPausedKitchen(WindowGame& g) {
    if (!toKitchen(g)) return false;
    g.send("key Escape");
    g.send("wait 1.5");
    return bot::hasType(g.scene(), "PauseScene");
}
void rest(WindowGame& g, double seconds) { g.send("wait " + std::to_string(seconds)); }
// A tap every 0.25 s on the ingredient buttons in turn.
void tapIngredients(WindowGame& g, double seconds) {
    const json s = g.scene();
    std::vector<engine::Vec2> buttons;
    for (int i = 1; i <= catalogue::kCount; ++i)
        if (const json* n = bot::findTexture(s, catalogue::at(i).thumbnail)) buttons.push_back(bot::centreOf(*n));
    if (buttons.empty()) return rest(g, seconds);
    for (int i = 0; i < int(seconds / 0.25); ++i) {
        g.tapAt(buttons[std::size_t(i) % buttons.size()]);
        g.send("wait 0.25");
    }
}

const Scene kScenes[] = {
    {"MainMenu", toMenu, rest},
    {"Calendar", toCalendar, rest},
    {"KitchenAtWork", toKitchen, tapIngredients},
    {"PausedKitchen", toPausedKitchen, rest},
};

bool haveXvfb(benchmark::State& state) {
    if (!testsupport::findProgram("Xvfb").empty()) return true;
    state.SkipWithError("needs Xvfb (./run installs xvfb)");
    return false;
}

void windowScene(benchmark::State& state, const Scene& scene, const char* renderer) {
    if (!haveXvfb(state)) return;
    testsupport::Xvfb x(testsupport::findProgram("Xvfb"));
    const fs::path data = fs::temp_directory_path() / ("grillvane-bench-window-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(data);
        WindowGame g(x.display(), renderer, data);
        if (!scene.reach(g)) {
            state.SkipWithError((std::string("could not reach ") + scene.name).c_str());
            break;
        }
        g.frames();  // from here on
        const pid_t pid = g.process().pid();
        const double cpu0 = cpuSeconds(pid);
        const auto t0 = Clock::now();
        scene.play(g, kMeasuredSeconds);
        const json f = g.frames();
        const double wall = secondsSince(t0), cpu = cpuSeconds(pid) - cpu0;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["frame_p50_ms"] = f.value("p50_ms", 0.0);
        state.counters["frame_p99_ms"] = f.value("p99_ms", 0.0);
        state.counters["presents_per_s"] = double(f.value("shown", 0)) / wall;
        state.counters["peak_mb"] = peakMb(pid);
        g.quit();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

void windowLaunch(benchmark::State& state, const char* renderer, bool managed) {
    if (!haveXvfb(state)) return;
    const std::string openbox = testsupport::findProgram("openbox");
    if (managed && openbox.empty()) {
        state.SkipWithError("needs openbox (./run installs it)");
        return;
    }
    const fs::path data = fs::temp_directory_path() / ("grillvane-bench-launch-" + std::to_string(::getpid()));
    std::vector<double> first;
    for (auto _ : state) {
        testsupport::Xvfb x(testsupport::findProgram("Xvfb"), "1366x768x24");
        std::unique_ptr<testsupport::WindowManager> wm;
        if (managed) wm = std::make_unique<testsupport::WindowManager>(openbox, x.display());
        for (int i = 0; i < kLaunches; ++i) {
            fs::remove_all(data);
            const auto t0 = Clock::now();
            WindowGame g(x.display(), renderer, data, /*sized=*/false);
            g.send("wait 0.01");  // one frame
            // The moment it was shown, on the monotonic clock both processes read.
            const double shown = g.frames().value("first_shown_at", 0.0);
            first.push_back((shown - std::chrono::duration<double>(t0.time_since_epoch()).count()) * 1000.0);
            g.quit();
        }
        std::sort(first.begin(), first.end());
        state.SetIterationTime(first[first.size() / 2] / 1000.0);
    }
    state.counters["first_frame_ms"] = first.empty() ? 0 : first[first.size() / 2];
    std::error_code ec;
    fs::remove_all(data, ec);
}

void registerAll() {
    for (const Scene& s : kScenes)
        for (const char* r : {"software", "opengl"})
            benchmark::RegisterBenchmark((std::string("WindowScene/") + s.name + "/" + r).c_str(),
                                         [&s, r](benchmark::State& st) { windowScene(st, s, r); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    for (const char* r : {"auto", "software", "opengl"})
        for (const bool managed : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("WindowLaunch/") + r + (managed ? "/WindowManager" : "/NoWindowManager")).c_str(),
                [r, managed](benchmark::State& st) { windowLaunch(st, r, managed); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
}

const bool registered = (registerAll(), true);

}  // namespace
#endif
