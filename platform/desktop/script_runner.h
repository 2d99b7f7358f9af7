// The scripted runner: drives the real game, one command per line, on the runtime's virtual
// clock, and answers in JSON Lines. Used by `grillvane --headless --script FILE`, by tests and
// by the bot player.
//
//   wait S        advance S seconds in 1/60 s frames (rounded to the nearest whole frame)
//   tap X Y       touch began at (X, Y) in design coordinates, one frame, ended there, one frame
//   down X Y | move X Y | up X Y    one touch phase, one frame
//   key NAME      one key press (Escape, F11, Q, 1, ...: keys by their place on a US keyboard), one frame
//   scene         {"scene": NODE} for the running scene
//   store         {"store": {KEY: VALUE}}
//   events        {"events": [...]} recorded since the last `events`
//   shot FILE     renders the current frame to a PNG
//   quit          ends the run (so does the end of input)
// Blank lines and lines starting with '#' are ignored.
#pragma once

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

class ScriptRunner {
public:
    explicit ScriptRunner(engine::Runtime& runtime) : runtime_(runtime) {}

    struct Result {
        std::optional<nlohmann::json> output;  // what the command prints, if anything
        std::string error;                     // non-empty: the command was malformed or failed
        bool quit = false;
    };
    // Runs one line. Never throws for bad input: the error says what is wrong.
    Result execute(std::string_view line);

    // Runs every line of `in`, writing one JSON object per printing command to `out` and
    // flushing after each. A malformed line stops the run with a message naming the line on
    // `err`; returns the process exit code.
    int run(std::istream& in, std::ostream& out, std::ostream& err);

    void advance(double seconds);              // whole 1/60 s frames, rounded to nearest
    void frame();                              // one 1/60 s frame (in a window: drawn, paced, with window input)

private:
    engine::Runtime& runtime_;
};

}  // namespace desktop
