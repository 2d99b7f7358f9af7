/*
 * Turns the desktop runner's command line into an Options value and supplies the help text and the
 * fallback data folder. The parser walks the arguments once from left to right, starting from a
 * default Options and overwriting a field for each option it accepts, so the last of a repeated
 * option wins. The first bad argument ends the walk with an empty result and a sentence in the
 * caller's error string. Nothing here prints, creates folders or opens files.
 */
#include "desktop_options.h"

#include <charconv>
#include <cstdlib>

namespace desktop {

// The parser does not read this text, so an option or default that changes has to be changed here
// by hand as well.
std::string usage() {
    return "usage: grillvane [options]\n"
           "  --data-dir DIR      progress and the creator's picture (default ~/.local/share/grillvane)\n"
           "  --pictures-dir DIR  where saved photos go (default: the desktop's Pictures folder;\n"
           "                      headless runs: the data folder)\n"
           "  --seed N            the random seed; a seed reproduces a whole game\n"
           "  --headless          no window, no sound card, a virtual clock\n"
           "  --script FILE|-     commands from FILE (- for stdin); answers as JSON Lines on stdout\n"
           "  --window WxH        window size in pixels (default: the window as it was left, where it\n"
           "                      fits a screen; else the largest 4:3 window the screen holds, at\n"
           "                      most 1024x768 unless the screen is much larger)\n"
           "  --renderer auto|opengl|software\n"
           "                      what draws the window (default auto: OpenGL where a GPU draws it,\n"
           "                      the software renderer where the CPU would draw OpenGL)\n"
           "  --resources DIR     the built content (default: the build's Resources folder)\n"
           "  --verbose           the game's debug log on stderr too\n"
           "  --help              this text\n";
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
// /data/grillvane; with neither variable the name is relative, so it depends on the working
// directory.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/grillvane";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/grillvane";
    return "grillvane-data";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own increment then steps past it. The next
        // argument is taken whatever it looks like: "--script --headless" names a script called
        // --headless. On null the error is already set, and the caller only has to return.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) { error = "--data-dir needs a directory"; return std::nullopt; }
            o.dataDir = *v;
        } else if (a == "--pictures-dir") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) { error = "--pictures-dir needs a directory"; return std::nullopt; }
            o.picturesDir = *v;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--resources") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            o.resourceDir = *v;
        } else if (a == "--renderer") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const auto choice = engine::rendererChoiceFromName(*v);
            if (!choice) {
                error = "--renderer takes auto, opengl or software, got '" + *v + "'";
                return std::nullopt;
            }
            o.renderer = *choice;
        } else if (a == "--script") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) { error = "--script needs a file or -"; return std::nullopt; }
            o.script = *v;
        } else if (a == "--seed") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // from_chars skips no leading space and accepts no plus sign. It stops at the first
            // character that is not a digit, so "12x" parses as 12 and only the end check refuses
            // it.
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), o.seed);
            if (ec != std::errc() || end != v->data() + v->size()) {
                error = "--seed takes a whole number, got '" + *v + "'";
                return std::nullopt;
            }
            // Lets a seed that was asked for be told from the default, even when the two are
            // equal.
            o.seedGiven = true;
        } else if (a == "--window") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // The split is at the first x: "800x600" gives 800 and 600, while "800x600x2" fails
            // because the height stops short of the end.
            const auto x = v->find('x');
            int w = 0, h = 0;
            bool ok = x != std::string::npos;
            if (ok) {
                auto r1 = std::from_chars(v->data(), v->data() + x, w);
                auto r2 = std::from_chars(v->data() + x + 1, v->data() + v->size(), h);
                ok = r1.ec == std::errc() && r1.ptr == v->data() + x && r2.ec == std::errc() &&
                     r2.ptr == v->data() + v->size() && w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
            }
            if (!ok) {
                error = "--window takes WIDTHxHEIGHT in pixels (64 to 16384), got '" + *v + "'";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else if (a == "--help" || a == "-h") {
            // Returns at once, so later arguments go unchecked, but an error in an earlier one has
            // already ended the parse.
            o.help = true;  // whatever else is given: the player asked what there is
            return o;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace desktop
