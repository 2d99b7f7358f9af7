// The scripted runner: see script_runner.h.
#include "script_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ostream>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/inspect.h"
#include "engine/keys.h"
#include "engine/node.h"
#include "engine/notice.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace desktop {
namespace {

// Splits at blanks, tabs and carriage returns, so a script with CRLF line ends reads the same. The
// words are views into the line: they hold only while its text does, and execute relies on that to
// find where a file name starts.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Nothing is added for blanks at the end of the line, so a word always has at least one
        // character.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A finite number no larger than `limit` either way; none for anything else (text, NaN,
// infinities, and values such as 1e300 that overflow where they are used).
std::optional<double> number(std::string_view w, double limit) {
    double v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
    return v;
}

// The start of a line, for a message that quotes it.
std::string startOf(std::string_view line) {
    constexpr std::size_t kQuoted = 80;
    return line.size() <= kQuoted ? std::string(line) : std::string(line.substr(0, kQuoted)) + "...";
}

// --- stop signals ---

std::atomic<int> gStopSignal{0};
int gWake[2] = {-1, -1};  // written by the signal handler, so that a blocked read wakes up

// Runs inside a signal handler, so it does no more than store an atomic and write to a pipe. The
// number is stored before the byte goes out, so a reader woken by the byte finds it. The pipe does
// not block, so a full one cannot hang the handler.
extern "C" void onStopSignal(int signal) {
    gStopSignal.store(signal);
    if (gWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
    }
}

// Lines of a file descriptor, each at most kLongestLine bytes; reading waits for input or a
// stop signal, whichever comes first.
class LineReader {
public:
    // Line and TooLong fill the caller's string, TooLong with only the start of the line. Failed
    // comes from poll or read, whose errno the caller reports.
    enum class Got { Line, TooLong, End, Stopped, Failed };
    explicit LineReader(int fd) : fd_(fd) {}

    Got next(std::string& line) {
        for (;;) {
            // Lines already buffered are handed out before anything is read. The search resumes at
            // scanned_, so a long line arriving in small pieces is not searched from its start
            // each time.
            if (const std::size_t nl = pending_.find('\n', scanned_); nl != std::string::npos) {
                if (nl > kLongestLine) return tooLong(line);
                line.assign(pending_, 0, nl);
                pending_.erase(0, nl + 1);
                scanned_ = 0;
                return Got::Line;
            }
            scanned_ = pending_.size();
            // With no line end among more than kLongestLine bytes, the line is too long however it
            // goes on; giving up here keeps endless input from filling memory. A line of exactly
            // kLongestLine bytes still passes.
            if (pending_.size() > kLongestLine) return tooLong(line);
            // The last line may lack a line end. It is returned as a line of its own, and the next
            // call finds the buffer empty and answers End.
            if (ended_) {
                if (pending_.empty()) return Got::End;
                line.swap(pending_);
                pending_.clear();
                scanned_ = 0;
                return Got::Line;
            }
            if (stopSignal()) return Got::Stopped;
            // A signal may arrive between the check above and the poll. Its byte is then waiting
            // in the pipe, so the poll returns at once instead of sleeping until the next input.
            pollfd p[2] = {{fd_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
            // Without the wake pipe only the input is watched; a signal during the wait still ends
            // it with EINTR, and the next round sees the stop.
            if (::poll(p, gWake[0] >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) continue;
                return Got::Failed;
            }
            if (stopSignal()) return Got::Stopped;
            // POLLHUP and POLLERR lead to the read as well, because that is what tells the end of
            // the input or the error.
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return Got::Failed;
            // The loop goes round once more, so that text left without a line end is still
            // delivered.
            if (n == 0) ended_ = true;
            pending_.append(buffer, std::size_t(n));
        }
    }

private:
    // Drops everything buffered, including the lines after the long one, so the caller should end
    // the script here, as run does.
    Got tooLong(std::string& line) {
        line.assign(pending_, 0, kLongestLine);
        pending_.clear();
        return Got::TooLong;
    }
    int fd_;
    std::string pending_;
    std::size_t scanned_ = 0;  // bytes of pending_ known to hold no line end
    bool ended_ = false;
};

}  // namespace

void StopOnSignals() {
    // The pipe is made before the handlers go in, so the first signal can already use it. A second
    // call keeps the pipe it has; if none can be made, both ends are -1 and the handler only
    // stores the number.
    if (gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // A blocked signal mask is inherited from the parent process. Without unblocking, a runner
    // started with these two blocked would never react to them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// A signal caught earlier stays in gStopSignal, so the caller must check stopSignal after this
// call, as main does.
void LeaveStopSignalsToTheWindow() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

int stopSignal() { return gStopSignal.load(); }

// One frame of game time. Without a window there is no waiting, so a scripted minute takes only as
// long as its steps take to compute.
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
    // Written this way round so that NaN is refused along with zero and negative times.
    if (!(seconds > 0)) return;
    // Rounds to the nearest whole frame: 2.4 frames' worth of seconds runs 2 frames, and less than
    // half a frame runs none. The cap comes first, so the frame count stays bounded.
    const long frames = std::lround(std::min(seconds, kLongestWaitSeconds) / kFrameSeconds);
    for (long i = 0; i < frames && !stopSignal() && !runtime_.quitRequested(); ++i) frame();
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
        auto x = number(w[1], FLT_MAX), y = number(w[2], FLT_MAX);
        if (!x || !y) {
            r.error = std::string("coordinates must be numbers; usage: ") + usage;
            return std::nullopt;
        }
        return engine::Vec2{float(*x), float(*y)};
    };

    if (cmd == "wait") {
        if (!wantArgs(1, "wait SECONDS")) return r;
        auto s = number(w[1], kLongestWaitSeconds);
        if (!s || *s < 0) {
            r.error = "wait takes a number of seconds from 0 to " + std::to_string(int(kLongestWaitSeconds));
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
            r.error = "unknown key '" + std::string(w[1]) + "' (keys: Back, Escape, Return, Space, Backspace, Tab, "
                      "Left, Right, Up, Down, F1..F12, 0..9, A..Z)";
            return r;
        }
        runtime_.injectKey(*key);
        frame();
    } else if (cmd == "input") {
        if (!wantArgs(1, "input touch|mouse-and-keyboard")) return r;
        const std::optional<engine::InputKind> kind = engine::inputKindFromName(w[1]);
        if (!kind) {
            r.error = "unknown input '" + std::string(w[1]) + "' (inputs: touch, mouse-and-keyboard)";
            return r;
        }
        runtime_.injectInputKind(*kind);
        frame();
    } else if (cmd == "event") {
        if (!wantArgs(1, "event NAME")) return r;
        const std::optional<engine::SystemEvent> event = engine::systemEventFromName(w[1]);
        if (!event) {
            r.error = "unknown event '" + std::string(w[1]) + "' (events: background, foreground, focus-lost, "
                      "focus-gained, render-device-reset, render-targets-reset, low-memory)";
            return r;
        }
        runtime_.deliver(*event);
        frame();
    } else if (cmd == "scene") {
        if (!wantArgs(0, "scene")) return r;
        const engine::Node* scene = runtime_.director().getRunningScene();
        // Made in its place in the answer: a kitchen's dump is a few hundred nodes.
        r.output.emplace(nlohmann::json::object());
        (*r.output)["scene"] = engine::dumpNode(scene);
        // A notice over the scene, while one is up.
        if (const auto notice = engine::shownNotice())
            (*r.output)["notice"] = {{"title", notice->title}, {"text", notice->text}, {"opacity", notice->opacity},
                                     {"waiting", notice->waiting}};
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
        // The file name is the rest of the line from its second word on, so a path may hold spaces.
        std::string path(line.substr(std::size_t(w[1].data() - line.data())));
        while (!path.empty() && (path.back() == ' ' || path.back() == '\r' || path.back() == '\t')) path.pop_back();
        std::string why;
        if (!runtime_.saveScreenshot(path, &why)) r.error = "could not write the screenshot " + path + " (" + why + ")";
    } else if (cmd == "frames") {
        // What the frames did since the last `frames`; `frames check` also checks from now on each
        // frame drawn only where it changed against the same frame drawn whole.
        if (w.size() == 2 && w[1] == "check") {
            runtime_.setChecksFrames(true);
        } else if (!wantArgs(0, "frames [check]")) {
            return r;
        }
        engine::FrameStats f = runtime_.takeFrameStats();
        auto percentile = [&f](double p) {
            if (f.seconds.empty()) return 0.0;
            const std::size_t at = std::min(f.seconds.size() - 1, std::size_t(p * double(f.seconds.size())));
            std::nth_element(f.seconds.begin(), f.seconds.begin() + std::ptrdiff_t(at), f.seconds.end());
            return f.seconds[at] * 1000.0;
        };
        const double p50 = percentile(0.5), p99 = percentile(0.99);
        r.output = nlohmann::json{{"frames",
                                   {{"steps", f.steps}, {"drawn", f.drawn}, {"shown", f.shown}, {"in_part", f.inPart},
                                    {"mismatches", f.mismatches}, {"p50_ms", p50}, {"p99_ms", p99},
                                    {"first_shown_at", f.firstShownAt}}}};
    } else if (cmd == "quit") {
        if (!wantArgs(0, "quit")) return r;
        r.quit = true;
    } else {
        r.error = "unknown command '" + std::string(cmd) +
                  "' (commands: wait, tap, down, move, up, key, event, scene, store, events, shot, frames, quit)";
    }
    return r;
}

int ScriptRunner::run(int in, std::ostream& out, std::ostream& err) {
    LineReader reader(in);
    std::string line;
    long number = 0;
    for (;;) {
        const LineReader::Got got = reader.next(line);
        if (got == LineReader::Got::End) break;
        if (got == LineReader::Got::Stopped) break;
        if (got == LineReader::Got::Failed) {
            err << "script: cannot read the script after line " << number << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        ++number;
        if (got == LineReader::Got::TooLong) {
            err << "script line " << number << ": longer than " << kLongestLine << " bytes (starts: " << startOf(line) << ")\n";
            err.flush();
            return 2;
        }
        Result r;
        try {
            r = execute(line);
            if (r.output) r.answer = r.output->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } catch (const std::bad_alloc&) {
            // The game has run out of memory: the run ends here, and what it won is committed
            // on the way out (main's end of the run).
            err << "script line " << number << ": out of memory; the run ends, its progress saved\n";
            err.flush();
            return kOutOfMemory;
        }
        if (!r.error.empty()) {
            err << "script line " << number << ": " << r.error << " (got: " << startOf(line) << ")\n";
            err.flush();
            return 2;
        }
        if (r.output) {
            out << r.answer << '\n';
            out.flush();
            if (!out) {
                // Nobody reads the answers any more (a closed pipe): the run ends, as cleanly as
                // on `quit`, but as a failure.
                err << "script: cannot write the answer to line " << number << " (the output is closed)\n";
                return 2;
            }
        }
        // A window the player closed ends the script too.
        if (r.quit || stopSignal() || runtime_.quitRequested()) break;
    }
    if (const int signal = stopSignal()) {
        err << "script: stopped by " << (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal")
            << " after line " << number << "\n";
        return 128 + signal;
    }
    return 0;
}

}  // namespace desktop
