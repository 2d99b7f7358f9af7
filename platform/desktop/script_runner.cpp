// The scripted runner: see script_runner.h.
#include "script_runner.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/inspect.h"
#include "engine/keys.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace desktop {
namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<double> number(std::string_view w) {
    double v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

void ScriptRunner::frame() {
    if (!runtime_.options().window) {
        runtime_.step(kFrameSeconds);
        return;
    }
    // In a window the script runs at the speed of the clock on the wall, and the player's (or a
    // test's) mouse reaches the game between the script's own touches.
    const double start = runtime_.wallSeconds();
    runtime_.pumpEvents();
    runtime_.step(kFrameSeconds);
    runtime_.render();
    runtime_.paceFrame(start);
}

void ScriptRunner::advance(double seconds) {
    const long frames = std::lround(seconds / kFrameSeconds);
    for (long i = 0; i < frames; ++i) frame();
}

ScriptRunner::Result ScriptRunner::execute(std::string_view line) {
    Result r;
    const auto w = words(line);
    if (w.empty() || w[0].front() == '#') return r;
    const std::string_view cmd = w[0];

    auto wantArgs = [&](std::size_t n, const char* usage) {
        if (w.size() != n + 1) {
            r.error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };
    auto point = [&](const char* usage) -> std::optional<engine::Vec2> {
        if (!wantArgs(2, usage)) return std::nullopt;
        auto x = number(w[1]), y = number(w[2]);
        if (!x || !y) {
            r.error = std::string("coordinates must be numbers; usage: ") + usage;
            return std::nullopt;
        }
        return engine::Vec2{float(*x), float(*y)};
    };

    if (cmd == "wait") {
        if (!wantArgs(1, "wait SECONDS")) return r;
        auto s = number(w[1]);
        if (!s || *s < 0) {
            r.error = "wait takes a number of seconds, 0 or more";
            return r;
        }
        advance(*s);
    } else if (cmd == "tap") {
        auto p = point("tap X Y");
        if (!p) return r;
        runtime_.injectTouch(engine::TouchPhase::Began, *p);
        frame();
        runtime_.injectTouch(engine::TouchPhase::Ended, *p);
        frame();
    } else if (cmd == "down" || cmd == "move" || cmd == "up") {
        const std::string usage = std::string(cmd) + " X Y";
        auto p = point(usage.c_str());
        if (!p) return r;
        const auto phase = cmd == "down" ? engine::TouchPhase::Began
                         : cmd == "move" ? engine::TouchPhase::Moved
                                         : engine::TouchPhase::Ended;
        runtime_.injectTouch(phase, *p);
        frame();
    } else if (cmd == "key") {
        if (!wantArgs(1, "key NAME")) return r;
        const std::optional<engine::Key> key = engine::keyFromName(w[1]);
        if (!key) {
            r.error = "unknown key '" + std::string(w[1]) + "' (keys: Escape, Return, Space, Backspace, Tab, Left, "
                      "Right, Up, Down, F1..F12, 0..9, A..Z)";
            return r;
        }
        runtime_.injectKey(*key);
        frame();
    } else if (cmd == "scene") {
        if (!wantArgs(0, "scene")) return r;
        const engine::Node* scene = runtime_.director().getRunningScene();
        r.output = nlohmann::json{{"scene", scene ? engine::dumpNode(scene) : nlohmann::json(nullptr)}};
    } else if (cmd == "store") {
        if (!wantArgs(0, "store")) return r;
        r.output = nlohmann::json{{"store", engine::dumpStore(runtime_.store())}};
    } else if (cmd == "events") {
        if (!wantArgs(0, "events")) return r;
        r.output = nlohmann::json{{"events", runtime_.events().drain()}};
    } else if (cmd == "shot") {
        if (w.size() < 2) {
            r.error = "usage: shot FILE";
            return r;
        }
        // The file name is the rest of the line, so a path may hold spaces.
        const std::size_t at = line.find(w[1]);
        std::string path(line.substr(at));
        while (!path.empty() && (path.back() == ' ' || path.back() == '\r' || path.back() == '\t')) path.pop_back();
        if (!runtime_.saveScreenshot(path)) r.error = "could not write the screenshot " + path;
    } else if (cmd == "quit") {
        if (!wantArgs(0, "quit")) return r;
        r.quit = true;
    } else {
        r.error = "unknown command '" + std::string(cmd) +
                  "' (commands: wait, tap, down, move, up, key, scene, store, events, shot, quit)";
    }
    return r;
}

int ScriptRunner::run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        Result r = execute(line);
        if (!r.error.empty()) {
            err << "script line " << number << ": " << r.error << " (got: " << line << ")\n";
            err.flush();
            return 2;
        }
        if (r.output) {
            out << r.output->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            out.flush();
        }
        if (r.quit) break;
    }
    return 0;
}

}  // namespace desktop
