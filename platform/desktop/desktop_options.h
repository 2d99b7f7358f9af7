// Command-line options of the desktop runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace desktop {

struct Options {
    std::string dataDir;          // the writable directory; "" = the platform's per-user data folder
    std::string picturesDir;      // where saved photos go; "" = the desktop's Pictures folder (headless: dataDir)
    std::uint64_t seed = 0;       // 0 = from the clock
    bool seedGiven = false;
    bool headless = false;        // no window, dummy audio, virtual clock
    bool verbose = false;         // the game's debug log on stderr too
    bool help = false;            // print the usage and stop
    std::string script;           // "" none, "-" stdin, else a file
    int width = 1024, height = 768;
    bool sizeGiven = false;       // --window: exactly that size; else the first window fits the display
    std::string resourceDir;      // where the built content is; "" = the build's folder
    engine::RendererChoice renderer = engine::RendererChoice::Auto;  // --renderer
};

// Parses argv; on bad input returns nullopt and sets `error` to one line saying what is wrong.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();             // the full help: what --help prints
std::string defaultDataDir();    // $XDG_DATA_HOME/grillvane, else ~/.local/share/grillvane

}  // namespace desktop
