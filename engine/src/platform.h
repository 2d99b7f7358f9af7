// engine/src/platform.h — the engine's one window to the operating system: a window (or an
// offscreen picture in headless runs), the 2D renderer, input events, the message box and the
// wall clock. One complete implementation over SDL2 lives in engine/src/sdl/; nothing else in
// the engine includes an SDL header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/keys.h"
#include "engine/renderer.h"
#include "engine/system.h"
#include "engine/types.h"

namespace engine {

class GLView;
struct PictureJob;    // a picture on its way into the texture cache (pictures.h)
struct TrueTypeFont;  // an open TrueType font (truetype.h)
class Texture;

struct PlatformEvent {
    enum class Kind {
        TouchBegan, TouchMoved, TouchEnded, Quit, Resized, KeyPressed,
        System,         // what the system tells the game: `system`
        LayoutChanged,  // the player's keyboard layout changed
    };
    Kind kind = Kind::Quit;
    Vec2 windowPixel;     // touches: window pixels, origin top-left
    int width = 0;        // Resized: the new frame size
    int height = 0;
    Key key = Key::Unknown;  // KeyPressed (not its auto-repeats)
    SystemEvent system = SystemEvent::Background;
    std::optional<InputKind> input = std::nullopt;  // touches and keys: the kind of input the player used for it
};

// What the platform is asked to open (the runtime hands it over from its own options).
struct PlatformOptions {
    bool window = false;          // false: headless, an offscreen picture of windowWidth x windowHeight
    int windowWidth = 1024;       // the frame (window) size in pixels
    int windowHeight = 768;
    bool fitWindowToDisplay = false;  // the first window fits the display (RuntimeOptions says how)
    bool landscapeOnly = false;   // the window is held in landscape, either way up
    std::string windowTitle = "game";
    std::string windowIcon;       // a picture of the resource folder for the window's icon; "" none
    RendererChoice renderer = RendererChoice::Auto;  // a window's (sdl/renderer_choice.h)
};

class Platform {
public:
    // Window or headless by options.window. Headless needs no display: it draws with the
    // software renderer into an offscreen picture of windowWidth x windowHeight. A window that
    // cannot be opened throws std::runtime_error saying why.
    // A window opens at `restore` where that fits on a screen (RuntimeOptions::windowToRestore).
    static std::unique_ptr<Platform> create(const PlatformOptions& options,
                                            const std::optional<WindowPlace>& restore = std::nullopt);
    // A message box with no game around it (a start that failed): SDL's own box where there is
    // a screen for it (a phone has one always); the offscreen and dummy drivers of tests and
    // headless runs have none, and the line the caller printed is all.
    static void showLoneMessageBox(const std::string& title, const std::string& text);
    virtual ~Platform() = default;

    virtual Renderer& renderer() = 0;
    // Clears, and maps the design area onto the frame; `surround` (or null) is drawn round a
    // letterboxed design area instead of black bars.
    virtual void beginFrame(const GLView& view, std::shared_ptr<Texture> surround) = 0;
    // What a frame put on the screen: nothing (its draws were the last frame's), the rectangles
    // where it changed, or all of it. A window presents only the last two; headless keeps it.
    enum class Shown { Nothing, InPart, Whole };
    virtual Shown endFrame() = 0;
    // Each frame drawn only where it changed checked against the same frame drawn whole (tests,
    // benchmarks); how many differed so far.
    virtual void setChecksFrames(bool on) = 0;
    virtual std::uint64_t frameMismatches() const = 0;
    // The frame drawn since beginFrame, before endFrame shows it (a headless frame also after);
    // error may be null.
    virtual bool saveFramePng(const std::string& path, std::string* error) = 0;
    virtual bool pollEvent(PlatformEvent& event) = 0;  // window events; headless: none
    virtual Size frameSize() const = 0;                // pixels
    virtual void showMessageBox(const std::string& title, const std::string& text) = 0;
    virtual double wallSeconds() const = 0;            // a monotonic clock
    // The display's refresh period where a window's presents are asked to wait for it (vsync) and
    // its rate is known; 0 otherwise (headless, software, no vsync): the engine's timer paces.
    virtual double displayPeriod() const = 0;
    virtual void sleepSeconds(double s) = 0;
    virtual void* nativeRenderer() const = 0;          // for textures and render targets
    virtual void setFullscreen(bool on) = 0;           // the window; headless: nothing
    virtual std::optional<WindowPlace> windowPlace() const = 0;  // Runtime::windowPlace; headless: none
    virtual std::string keyLabel(Key key) const = 0;   // the layout's name of the key; "" if none
    // The GPU lost its context: a new renderer, every live texture made again from its source,
    // the renderer's caches of drawn pictures dropped. False (with the reason) when no renderer
    // could be made.
    virtual bool rebuildRenderer(std::string& error) = 0;
    // The render targets lost their pixels: what the renderer keeps drawn in targets goes.
    virtual void targetsLost() = 0;
    // A decoded picture made a texture of the renderer (job.texture), or why not (job.failure).
    virtual void makeTexture(PictureJob& job) = 0;
    // `text` in white in a TrueType font (from `fontFile`), a texture of the renderer of `size`
    // pixels; null, with `error` saying what failed, on failure. After a lost GPU context the
    // text is rendered again in the font `fontAgain` finds then.
    virtual std::shared_ptr<Texture> makeText(TrueTypeFont& font, const std::string& fontFile, const std::string& text,
                                              std::function<TrueTypeFont*()> fontAgain, Size& size, std::string& error) = 0;
};

Platform& platform();  // the current runtime's platform

// What the platform's last failed call left as its reason.
std::string platformError();
// Writes pixels read back as a PNG file at `path`, safely (sdl/png_file.h says how); without
// `withAlpha` the file has no alpha channel. False, with `error` saying why, on failure.
bool writePngFile(const Image& pixels, bool withAlpha, const std::string& path, std::string& error);

}  // namespace engine
