// The scripted runner: drives the real game, one command per line, on the runtime's virtual
// clock, and answers in JSON Lines. Used by `grillvane --headless --script FILE`, by tests and
// by the bot player.
//
//   wait S        advance S seconds in 1/60 s frames (rounded to the nearest whole frame), S from 0
//                 to kLongestWaitSeconds (an hour; a kitchen day takes two minutes at most)
//   tap X Y       touch began at (X, Y) in design coordinates, one frame, ended there, one frame
//   down X Y | move X Y | up X Y    one touch phase, one frame
//   key NAME      one key press (Escape, F11, Q, 1, ...: keys by their place on a US keyboard; Back is a
//                 phone's back button), one frame
//   input KIND    the player takes up that input (touch, mouse-and-keyboard), one frame; taps and keys
//                 of a script leave the input kind as it is (a window's own clicks, touches and keys set it)
//   event NAME    what the system tells the game (engine/runtime.h: background, foreground, focus-lost,
//                 focus-gained, render-device-reset, render-targets-reset, low-memory), one frame
//   scene         {"scene": NODE} for the running scene
//   store         {"store": {KEY: VALUE}}
//   events        {"events": [...]} recorded since the last `events`
//   shot FILE     renders the current frame to a PNG; FILE is the rest of the line (it may hold
//                 spaces); the picture is written whole or not at all
//   quit          ends the run (so does the end of input)
// Blank lines and lines starting with '#' are ignored. Numbers must be finite and fit their use;
// a line may be at most kLongestLine bytes. SIGINT and SIGTERM end a run cleanly at any moment
// (within a frame of a long wait): the game is torn down as on `quit`, so the store keeps what
// the game wrote, and the exit code is 128 + the signal's number.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

namespace desktop {

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr double kLongestWaitSeconds = 3600.0;  // one `wait` at most (216,000 frames)
inline constexpr std::size_t kLongestLine = 8192;      // bytes of one script line, without its end

// Stopping from outside: SIGINT and SIGTERM ask the run to stop. Installed first thing in main
// (and the two signals let through, should the game have been started with them blocked), so
// that no signal finds the default handlers, and before the runtime is made, so that SDL does
// not put in handlers of its own (which only a pumped window hears).
void StopOnSignals();
void LeaveStopSignalsToTheWindow();  // the default handlers back, for SDL to take over

int stopSignal();  // the signal that asked to stop, 0 while none did

class ScriptRunner {
public:
    explicit ScriptRunner(engine::Runtime& runtime) : runtime_(runtime) {}

    struct Result {
        std::optional<nlohmann::json> output;  // what the command prints, if anything
        std::string error;                     // non-empty: the command was malformed or failed
        bool quit = false;
        std::string answer;                    // run(): the output as the line it prints
    };
    // run()'s exit status when the game ran out of memory (a message names the line).
    static constexpr int kOutOfMemory = 4;
    // Runs one line. Never throws for bad input: the error says what is wrong.
    Result execute(std::string_view line);

    // Runs every line read from the file descriptor `in`, writing one JSON object per printing
    // command to `out` and flushing after each. A malformed line stops the run with a message
    // naming the line on `err`; so do a stop signal and an answer that cannot be written (the
    // reader has gone). Returns the process exit code.
    int run(int in, std::ostream& out, std::ostream& err);

    // Whole 1/60 s frames, rounded to nearest; at most kLongestWaitSeconds; ends early when a
    // stop signal comes.
    void advance(double seconds);
    void frame();                              // one 1/60 s frame (in a window: drawn, paced, with window input)

private:
    engine::Runtime& runtime_;
};

}  // namespace desktop
