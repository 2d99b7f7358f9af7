// engine/src/sdl/sdl_platform.cpp — the SDL2 implementation of Platform.
//
// Window runs: a resizable window with an accelerated renderer (software when none is
// available, and under the offscreen video driver). Frames are drawn straight into the window;
// a screenshot reads the window's pixels back after the frame is drawn and before it is shown.
// Headless runs: no window and no video subsystem at all. The software renderer draws into an
// SDL_Surface of windowWidth x windowHeight, which works with any video driver, even none.
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "engine/log.h"
#include "engine/director.h"
#include "engine/textures.h"
#include "sdl/content_stream.h"
#include "platform.h"
#include "sdl/picture_decoder.h"
#include "sdl/png_file.h"
#include "sdl/sdl_backend.h"
#include "sdl/truetype_text.h"
#include "sdl/window_borders.h"

namespace engine {
namespace sdl {
namespace {

// Keys by their place on the keyboard (scancodes), so the rows stay rows on every layout.
struct KeyCode {
    Key key;
    SDL_Scancode code;
};
constexpr KeyCode kKeyCodes[] = {
    // A phone's back button (and a keyboard's back key). From Android 16 on the system keeps
    // the back key for its predictive back unless the app opts out: the app's manifest does
    // (android:enableOnBackInvokedCallback="false", platform/android/app/src/main/AndroidManifest.xml),
    // so back still reaches SDL, and so the game, as this key.
    {Key::Back, SDL_SCANCODE_AC_BACK},
    {Key::Escape, SDL_SCANCODE_ESCAPE}, {Key::Return, SDL_SCANCODE_RETURN}, {Key::Space, SDL_SCANCODE_SPACE},
    {Key::Backspace, SDL_SCANCODE_BACKSPACE}, {Key::Tab, SDL_SCANCODE_TAB}, {Key::Left, SDL_SCANCODE_LEFT},
    {Key::Right, SDL_SCANCODE_RIGHT}, {Key::Up, SDL_SCANCODE_UP}, {Key::Down, SDL_SCANCODE_DOWN},
    {Key::F1, SDL_SCANCODE_F1}, {Key::F2, SDL_SCANCODE_F2}, {Key::F3, SDL_SCANCODE_F3}, {Key::F4, SDL_SCANCODE_F4},
    {Key::F5, SDL_SCANCODE_F5}, {Key::F6, SDL_SCANCODE_F6}, {Key::F7, SDL_SCANCODE_F7}, {Key::F8, SDL_SCANCODE_F8},
    {Key::F9, SDL_SCANCODE_F9}, {Key::F10, SDL_SCANCODE_F10}, {Key::F11, SDL_SCANCODE_F11}, {Key::F12, SDL_SCANCODE_F12},
    {Key::Num0, SDL_SCANCODE_0}, {Key::Num1, SDL_SCANCODE_1}, {Key::Num2, SDL_SCANCODE_2}, {Key::Num3, SDL_SCANCODE_3},
    {Key::Num4, SDL_SCANCODE_4}, {Key::Num5, SDL_SCANCODE_5}, {Key::Num6, SDL_SCANCODE_6}, {Key::Num7, SDL_SCANCODE_7},
    {Key::Num8, SDL_SCANCODE_8}, {Key::Num9, SDL_SCANCODE_9},
    {Key::A, SDL_SCANCODE_A}, {Key::B, SDL_SCANCODE_B}, {Key::C, SDL_SCANCODE_C}, {Key::D, SDL_SCANCODE_D},
    {Key::E, SDL_SCANCODE_E}, {Key::F, SDL_SCANCODE_F}, {Key::G, SDL_SCANCODE_G}, {Key::H, SDL_SCANCODE_H},
    {Key::I, SDL_SCANCODE_I}, {Key::J, SDL_SCANCODE_J}, {Key::K, SDL_SCANCODE_K}, {Key::L, SDL_SCANCODE_L},
    {Key::M, SDL_SCANCODE_M}, {Key::N, SDL_SCANCODE_N}, {Key::O, SDL_SCANCODE_O}, {Key::P, SDL_SCANCODE_P},
    {Key::Q, SDL_SCANCODE_Q}, {Key::R, SDL_SCANCODE_R}, {Key::S, SDL_SCANCODE_S}, {Key::T, SDL_SCANCODE_T},
    {Key::U, SDL_SCANCODE_U}, {Key::V, SDL_SCANCODE_V}, {Key::W, SDL_SCANCODE_W}, {Key::X, SDL_SCANCODE_X},
    {Key::Y, SDL_SCANCODE_Y}, {Key::Z, SDL_SCANCODE_Z},
};

Key keyOf(SDL_Scancode code) {
    for (const KeyCode& k : kKeyCodes)
        if (k.code == code) return k.key;
    return Key::Unknown;
}

SDL_Scancode scancodeOf(Key key) {
    for (const KeyCode& k : kKeyCodes)
        if (k.key == key) return k.code;
    return SDL_SCANCODE_UNKNOWN;
}

class SdlPlatform final : public Platform {
public:
    // `windowed`: the window a full-screen window goes back to, when it opened full screen.
    SdlPlatform(std::shared_ptr<Device> device, bool window, std::optional<WindowPlace> windowed = std::nullopt)
        : device_(std::move(device)), renderer_(device_), window_(window) {
        start_ = SDL_GetPerformanceCounter();
        frequency_ = double(SDL_GetPerformanceFrequency());
        const char* driver = SDL_GetCurrentVideoDriver();
        page_ = window_ && driver && std::string_view(driver) == "emscripten";
        if (window_ && device_->window) windowed_ = windowed ? *windowed : placeNow();
    }

    Renderer& renderer() override { return renderer_; }

    void beginFrame(const GLView& view, std::shared_ptr<Texture> surround) override {
        // Cleared to black, the whole frame (a letterbox's bars stay black), unless its draws
        // cover it all.
        renderer_.beginFrame();
        SDL_Renderer* r = device_->renderer;
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetViewport(r, nullptr);
        // The design area goes where the view puts it: the whole frame, or between the bars.
        const Size frame = frameSize();
        GLView mapped = view;
        mapped.setFrameSize(frame);
        const Rect v = mapped.getViewport();
        const SDL_Rect area{int(std::lround(v.origin.x)), int(std::lround(v.origin.y)), int(std::lround(v.size.width)),
                            int(std::lround(v.size.height))};
        renderer_.setSurround(std::move(surround));
        renderer_.setMapping(view.getDesignResolutionSize(), area);
    }

    Shown endFrame() override {
        renderer_.finishFrame();
        using Change = SdlRenderer::Change;
        const Change change = renderer_.frameChange();
        if (change == Change::None) return Shown::Nothing;  // the screen shows it already
        if (!window_) return change == Change::Whole ? Shown::Whole : Shown::InPart;  // the offscreen picture keeps it
        if (renderer_.software() && device_->surface) {
            // The window's own pixels are the frame: what changed goes to the screen.
            SDL_RenderFlush(device_->renderer);
            const auto& rects = renderer_.changedRectsShown();
            if (change == Change::Rects && SDL_UpdateWindowSurfaceRects(device_->window, rects.data(), int(rects.size())) == 0)
                return Shown::InPart;
            SDL_UpdateWindowSurface(device_->window);
            return Shown::Whole;
        }
        SDL_RenderPresent(device_->renderer);
        return Shown::Whole;
    }

    void setChecksFrames(bool on) override { renderer_.setChecksChanges(on); }
    std::uint64_t frameMismatches() const override { return renderer_.changeMismatches(); }

    bool saveFramePng(const std::string& path, std::string* why) override {
        // Read from what is drawn: a frame that is the last one is drawn whole again where the
        // last one's pixels are gone once shown (OpenGL's).
        if (!(renderer_.software() && device_->surface)) renderer_.forgetLastFrame();
        renderer_.finishFrame();
        SDL_Renderer* r = device_->renderer;
        // The whole frame, bars and all (pixels are read from the viewport); the next frame sets
        // its viewport again.
        SDL_RenderSetViewport(r, nullptr);
        const Size frame = frameSize();
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, int(frame.width), int(frame.height), 32, SDL_PIXELFORMAT_RGBA32);
        bool ok = pixels && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels, pixels->pitch) == 0;
        std::string error = ok ? std::string() : std::string("cannot read the frame: ") + SDL_GetError();
        if (ok) ok = writePngFile(pixels, path, error);
        if (!ok) engine::warn("screenshot: %s", error.c_str());
        if (!ok && why) *why = error;
        if (pixels) SDL_FreeSurface(pixels);
        return ok;
    }

    bool pollEvent(PlatformEvent& event) override {
        if (!window_) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (translate(e, event)) return true;
        }
        return false;
    }

    Size frameSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(device_->renderer, &w, &h);
        return {float(w), float(h)};
    }

    void showMessageBox(const std::string& title, const std::string& text) override {
        // Headless runs have nobody to show it to (the event log has it).
        if (!window_) return;
        // A window on a screen gets a real window message over it, which waits for the player
        // as a dialog on a phone does. The offscreen driver has no screen (SDL would put the box
        // up on whatever display is around and wait there); a box that cannot be shown becomes
        // a line at the terminal.
        // A browser's box (alert) would stop the page until it is answered; there the line goes
        // to the page's console.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool screen = !(driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "emscripten"));
        const std::string heading = title.empty() ? std::string(SDL_GetWindowTitle(device_->window)) : title;
        if (!screen) {
            std::fprintf(stderr, "[message] %s: %s\n", title.c_str(), text.c_str());
            return;
        }
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, heading.c_str(), text.c_str(), device_->window) != 0) {
            std::fprintf(stderr, "[message] %s: %s\n(no message box could be shown: %s)\n", title.c_str(), text.c_str(),
                         SDL_GetError());
            return;
        }
        // The box took the focus from the game window while it was up; that is not the player
        // leaving the game, so those focus changes are not passed on.
        SDL_PumpEvents();
        SDL_FilterEvents(
            [](void*, SDL_Event* e) {
                return e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                      e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                           ? 0
                           : 1;
            },
            nullptr);
    }

    double wallSeconds() const override { return double(SDL_GetPerformanceCounter() - start_) / frequency_; }

    double displayPeriod() const override {
        SDL_RendererInfo info{};
        if (!window_ || !device_->window || SDL_GetRendererInfo(device_->renderer, &info) != 0 ||
            !(info.flags & SDL_RENDERER_PRESENTVSYNC))
            return 0;
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(device_->window, &mode) != 0 || mode.refresh_rate <= 0) return 0;
        return 1.0 / double(mode.refresh_rate);
    }

    void sleepSeconds(double s) override {
        if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
    }

    void* nativeRenderer() const override { return device_->renderer; }

    void setFullscreen(bool on) override {
        if (!window_ || !device_->window) return;
        if (on && !fullscreen()) windowed_ = placeNow();  // what it goes back to
        SDL_SetWindowFullscreen(device_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    std::optional<WindowPlace> windowPlace() const override {
        if (!window_ || !device_->window) return std::nullopt;
        // SDL knows of a move or a new size once it has read the window manager's events (they
        // stay queued for the game).
        SDL_PumpEvents();
        if (!fullscreen()) return placeNow();
        WindowPlace p = windowed_;
        p.fullscreen = true;
        return p;
    }

    bool rebuildRenderer(std::string& error) override { return renderer_.rebuildDevice(error); }

    void targetsLost() override { renderer_.dropScaledCopies(); }

    void makeTexture(PictureJob& job) override { makePictureTexture(renderer_, job); }
    std::shared_ptr<Texture> makeText(TrueTypeFont& font, const std::string& fontFile, const std::string& text,
                                      std::function<TrueTypeFont*()> fontAgain, Size& size, std::string& error) override {
        return makeTextTexture(renderer_, font, fontFile, text, std::move(fontAgain), size, error);
    }

    std::string keyLabel(Key key) const override {
        // Headless runs print the key's own name, the same on every machine.
        if (!window_) return keyName(key);
        const SDL_Scancode code = scancodeOf(key);
        if (code == SDL_SCANCODE_UNKNOWN) return "";
        const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(code));
        return name ? name : "";
    }

private:
    bool fullscreen() const { return (SDL_GetWindowFlags(device_->window) & SDL_WINDOW_FULLSCREEN) != 0; }

    // The window as it stands, not full screen: its frame's corner (the inside's, less the
    // window manager's borders) and its inside's size.
    WindowPlace placeNow() const {
        WindowPlace p;
        SDL_GetWindowPosition(device_->window, &p.x, &p.y);
        SDL_GetWindowSize(device_->window, &p.width, &p.height);
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(device_->window, &top, &left, &bottom, &right) == 0) {
            p.x -= left;
            p.y -= top;
        }
        return p;
    }

    bool translate(const SDL_Event& e, PlatformEvent& out) {
        using K = PlatformEvent::Kind;
        switch (e.type) {
            case SDL_QUIT:
                // The player closed the window: it goes at once, whatever the process still does.
                if (device_->window) SDL_HideWindow(device_->window);
                out = {K::Quit, {}, 0, 0};
                return true;
            // From here on nothing may be drawn: a phone takes the surface away.
            case SDL_APP_WILLENTERBACKGROUND: return background(true, out);
            case SDL_APP_DIDENTERFOREGROUND: return background(false, out);
            case SDL_APP_LOWMEMORY: return system(SystemEvent::LowMemory, out);
            case SDL_RENDER_DEVICE_RESET: return system(SystemEvent::RenderDeviceReset, out);
            case SDL_RENDER_TARGETS_RESET: return system(SystemEvent::RenderTargetsReset, out);
            case SDL_KEYMAPCHANGED: out = {K::LayoutChanged, {}, 0, 0}; return true;
            case SDL_KEYDOWN:
                if (e.key.repeat) return false;  // a held key presses once
                out = {K::KeyPressed, {}, 0, 0, keyOf(e.key.keysym.scancode)};
                if (out.key != Key::Back) out.input = InputKind::MouseAndKeyboard;
                return out.key != Key::Unknown;
            case SDL_WINDOWEVENT:
                // The window shown again, uncovered or of a new size: its next frame is drawn whole.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_.forgetLastFrame(); break;
                    default: break;
                }
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: return system(SystemEvent::FocusLost, out);
                    case SDL_WINDOWEVENT_FOCUS_GAINED: return system(SystemEvent::FocusGained, out);
                    case SDL_WINDOWEVENT_MINIMIZED: return background(true, out);
                    case SDL_WINDOWEVENT_RESTORED: return background(false, out);
                    // A web page that is hidden (another tab, a phone's home screen) and shown
                    // again arrives as its window hidden and shown. A desktop's window manager
                    // hides and shows windows for reasons of its own (a full-screen change, a
                    // workspace): there only minimising counts.
                    case SDL_WINDOWEVENT_HIDDEN: return page_ && background(true, out);
                    case SDL_WINDOWEVENT_SHOWN: return page_ && background(false, out);
                    // Moved or sized by the player or the window manager, not for full screen:
                    // what full screen (the window manager's own too) goes back to.
                    case SDL_WINDOWEVENT_MOVED:
                        if (!fullscreen()) windowed_ = placeNow();
                        return false;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        if (!fullscreen()) windowed_ = placeNow();
                        const Size frame = frameSize();
                        out = {K::Resized, {}, int(frame.width), int(frame.height)};
                        return true;
                    }
                    default: return false;
                }
            // The mouse stands in for a finger; SDL's mouse events synthesised from touches are
            // skipped, the finger events themselves carry them.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || touching_) return false;
                touching_ = true;
                out = {K::TouchBegan, mousePixel(e.button.x, e.button.y), 0, 0};
                out.input = InputKind::MouseAndKeyboard;
                return true;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !touching_ || finger_ != kMouse) return false;
                out = {K::TouchMoved, mousePixel(e.motion.x, e.motion.y), 0, 0};
                return true;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !touching_ || finger_ != kMouse)
                    return false;
                touching_ = false;
                out = {K::TouchEnded, mousePixel(e.button.x, e.button.y), 0, 0};
                return true;
            // One touch at a time: the first finger down is followed, the others are ignored.
            case SDL_FINGERDOWN:
                if (touching_) return false;
                touching_ = true;
                finger_ = e.tfinger.fingerId;
                out = {K::TouchBegan, fingerPixel(e), 0, 0};
                out.input = InputKind::Touch;
                return true;
            case SDL_FINGERMOTION:
                if (!touching_ || finger_ != e.tfinger.fingerId) return false;
                out = {K::TouchMoved, fingerPixel(e), 0, 0};
                return true;
            case SDL_FINGERUP:
                if (!touching_ || finger_ != e.tfinger.fingerId) return false;
                touching_ = false;
                finger_ = kMouse;
                out = {K::TouchEnded, fingerPixel(e), 0, 0};
                return true;
            default: return false;
        }
    }

    static bool system(SystemEvent what, PlatformEvent& out) {
        out = {PlatformEvent::Kind::System, {}, 0, 0};
        out.system = what;
        return true;
    }

    bool background(bool entering, PlatformEvent& out) {
        if (entering == background_) return false;  // minimise and the app event may both arrive
        background_ = entering;
        if (!entering) renderer_.forgetLastFrame();  // back on the screen: drawn whole
        return system(entering ? SystemEvent::Background : SystemEvent::Foreground, out);
    }

    // Where a finger or the mouse is, in the frame's pixels. A window drawn at the screen's pixels
    // (a web page's canvas on a phone, at 2 or 3 of them to each of the page's) has more of them
    // than the window has units, which the mouse is given in.
    Vec2 fingerPixel(const SDL_Event& e) const {
        const Size frame = frameSize();
        return {e.tfinger.x * frame.width, e.tfinger.y * frame.height};
    }
    Vec2 mousePixel(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(device_->window, &w, &h);
        const Size frame = frameSize();
        if (w <= 0 || h <= 0) return {float(x), float(y)};
        return {float(x) * frame.width / float(w), float(y) * frame.height / float(h)};
    }

    static constexpr SDL_FingerID kMouse = -1;
    std::shared_ptr<Device> device_;
    SdlRenderer renderer_;
    bool window_;
    Uint64 start_ = 0;
    double frequency_ = 1;
    bool touching_ = false;
    SDL_FingerID finger_ = kMouse;
    bool background_ = false;
    bool page_ = false;  // the window is a web page's canvas
    WindowPlace windowed_;  // the window as it last stood not full screen
};

// The window's icon: a picture of the resource folder. A missing one costs the game nothing
// but is said once.
void setWindowIcon(SDL_Window* window, const std::string& name) {
    SDL_RWops* rw = openContent(name);
    SDL_Surface* icon = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!icon) {
        engine::warn("platform: cannot load the window icon \"%s\": %s", name.c_str(),
                     rw ? IMG_GetError() : "not among the content");
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The borders a window manager is likely to add (a title bar, thin edges, some room for a
// shadow), until the real ones are known: left, top, right, bottom as x, y, w, h.
constexpr SDL_Rect kLikelyFrame{4, 40, 4, 8};

// The first window's size in `usable` (the display's usable area), with `frame` the borders
// around it.
SDL_Point fittedWindowSize(const SDL_Rect& usable, const SDL_Rect& frame, int wantW, int wantH) {
    const double room = std::min(double(usable.w - frame.x - frame.w) / wantW, double(usable.h - frame.y - frame.h) / wantH);
    // At most the asked-for size; on a much larger display (a 1440p or 4K screen) two thirds of
    // what fits, so the game is not a stamp in a corner of it.
    const double scale = std::max(0.25, std::min(room, std::max(1.0, room * 2.0 / 3.0)));
    return {int(wantW * scale), int(wantH * scale)};
}

bool usableBounds(int display, SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(std::max(0, display), &usable) == 0 && usable.w > 0 && usable.h > 0;
}

// The first window's place and size for borders `frame`: its frame centred on the usable area
// of the first display. (An X11 window manager places a new window's frame, not its inside,
// where it is asked to.)
SDL_Rect firstWindow(int wantW, int wantH, const SDL_Rect& f = kLikelyFrame) {
    SDL_Rect usable{};
    if (!usableBounds(0, usable)) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), wantW, wantH};
    const SDL_Point size = fittedWindowSize(usable, f, wantW, wantH);
    return {usable.x + (usable.w - (size.x + f.x + f.w)) / 2, usable.y + (usable.h - (size.y + f.y + f.h)) / 2, size.x,
            size.y};
}

// A window manager answers within a frame or two; the launch waits no longer for it.
constexpr double kLongestBordersWait = 2.0 / 60.0;

double millisecondsSince(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

// Before the window is shown: asked of the window manager, the borders it will add, and the
// window sized and placed for them. False when it did not say in time.
bool fitBeforeShowing(SDL_Window* window, int wantW, int wantH) {
    const Uint64 asked = SDL_GetPerformanceCounter();
    const std::optional<Borders> b = bordersBeforeShowing(window, kLongestBordersWait);
    if (!b) return false;
    if (!b->any()) {
        engine::log("window: no window manager runs, so no borders to wait for");
        return true;
    }
    engine::log("window: borders %d, %d, %d, %d (left, top, right, bottom) known before showing, after %.1f ms", b->left,
                b->top, b->right, b->bottom, millisecondsSince(asked));
    const SDL_Rect at = firstWindow(wantW, wantH, {b->left, b->top, b->right, b->bottom});
    SDL_SetWindowSize(window, at.w, at.h);
    // SDL places the inside once it knows the borders (it has read the window manager's answer
    // by now, which came before its value), and the frame before that.
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0;
    SDL_SetWindowPosition(window, at.x + (known ? left : 0), at.y + (known ? top : 0));
    return true;
}

// Once it is on the screen and the window manager has said what borders it added (one that did
// not say before): made smaller if they are larger than the likely ones, so the whole frame
// still fits. It is never moved there: window managers differ in how they take a move of a
// mapped window (SDL asks for the inside's place, some place the frame there).
void shrinkToDisplay(SDL_Window* window, int wantW, int wantH) {
    const Uint64 asked = SDL_GetPerformanceCounter();
    const std::optional<Borders> borders = bordersOf(window, kLongestBordersWait);
    if (!borders) {
        engine::log("window: the window manager gave no borders within %.0f ms; sized for the likely ones",
                    kLongestBordersWait * 1000.0);
        return;
    }
    engine::log("window: borders %d, %d, %d, %d (left, top, right, bottom) known after %.1f ms", borders->left,
                borders->top, borders->right, borders->bottom, millisecondsSince(asked));
    SDL_Rect usable{};
    if (!borders->any() || !usableBounds(SDL_GetWindowDisplayIndex(window), usable)) return;
    const SDL_Point size = fittedWindowSize(usable, {borders->left, borders->top, borders->right, borders->bottom}, wantW, wantH);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (size.y < h) SDL_SetWindowSize(window, size.x, size.y);
}

// A window as the player left it, where it still fits: its frame's corner and its inside's size
// within the bounds of one of the screens there are now (the borders round it are the window
// manager's to add). None where it fits on no screen (one since unplugged or made smaller, a
// place from another desktop) or has no size.
std::optional<SDL_Rect> restorable(const std::optional<WindowPlace>& place) {
    if (!place || place->width <= 0 || place->height <= 0) return std::nullopt;
    const long long x = place->x, y = place->y, right = x + place->width, bottom = y + place->height;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect s{};
        if (SDL_GetDisplayBounds(i, &s) == 0 && x >= s.x && y >= s.y && right <= 0LL + s.x + s.w && bottom <= 0LL + s.y + s.h)
            return SDL_Rect{place->x, place->y, place->width, place->height};
    }
    return std::nullopt;
}

// `restore`: where the player left the window (see restorable); `windowed` is then what it goes
// back to from full screen.
std::shared_ptr<Device> openWindow(const PlatformOptions& options, const std::optional<WindowPlace>& restore,
                                   std::optional<WindowPlace>& windowed, std::string& error) {
    auto device = std::make_shared<Device>();
    // Before the window exists, as SDL reads them then. Back stays with the game: a phone's
    // activity would otherwise finish on it. A window held in landscape may turn between its two
    // ways up and never into portrait (a resizable window is otherwise given every rotation).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (options.landscapeOnly) SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (!acquireVideo(error)) return nullptr;
    device->video = true;
    // Where the player left it (an X11 window manager places a new window's frame where it is
    // asked to), else fitted to the display, else centred.
    const std::optional<SDL_Rect> restored = restorable(restore);
    const bool fit = options.fitWindowToDisplay && !restored;
    const SDL_Rect at = restored ? *restored
                        : fit    ? firstWindow(options.windowWidth, options.windowHeight)
                                 : SDL_Rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options.windowWidth,
                                            options.windowHeight};
    // The offscreen driver has no screen to accelerate: there the software renderer draws the
    // same pixels as a headless run, and Mesa is not loaded (and unloaded) for every window.
    // SDL_RENDER_DRIVER, when set, still picks the renderer. The same for the window's own
    // surface, which SDL would otherwise back with a GL texture.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string_view(driver) == "offscreen" && !SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // A window OpenGL may draw is made for it at once: SDL would otherwise make it again, shown,
    // when the OpenGL renderer comes. It is drawn at the screen's pixels where they are finer than
    // the window's units (a web page's canvas at the device's pixel ratio); elsewhere that flag
    // changes nothing.
    const bool mayUseGl = !offscreen && options.renderer != RendererChoice::Software && !SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    device->window = SDL_CreateWindow(options.windowTitle.c_str(), at.x, at.y, at.w, at.h,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                                          (mayUseGl ? SDL_WINDOW_OPENGL : 0));
    if (!device->window) {
        error = SDL_GetError();
        return nullptr;
    }
    // Sized and placed for the borders the window manager says it will add, then shown; one that
    // does not say before gets a window made for the likely borders, made smaller once shown if
    // the ones it did add need it.
    const bool fitted = fit && fitBeforeShowing(device->window, options.windowWidth, options.windowHeight);
    SDL_ShowWindow(device->window);
    if (fit && !fitted) shrinkToDisplay(device->window, options.windowWidth, options.windowHeight);
    if (restored) {
        engine::log("window: where it was left, %d x %d at %d, %d%s", at.w, at.h, at.x, at.y,
                    restore->fullscreen ? ", full screen" : "");
        if (restore->fullscreen) {
            windowed = WindowPlace{at.x, at.y, at.w, at.h, false};
            SDL_SetWindowFullscreen(device->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    } else if (restore) {
        engine::log("window: the place it was left at (%d x %d at %d, %d) is on no screen now", restore->width,
                    restore->height, restore->x, restore->y);
    }
    if (!options.windowIcon.empty()) setWindowIcon(device->window, options.windowIcon);
    device->choice = options.renderer;
    device->renderer = makeWindowRenderer(device->window, options.renderer);
    if (!device->renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    return device;
}

std::shared_ptr<Device> openOffscreen(const PlatformOptions& options, std::string& error) {
    auto device = std::make_shared<Device>();
    const int w = options.windowWidth > 0 ? options.windowWidth : 1;
    const int h = options.windowHeight > 0 ? options.windowHeight : 1;
    device->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (device->surface) device->renderer = SDL_CreateSoftwareRenderer(device->surface);
    if (!device->renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    return device;
}

}  // namespace
}  // namespace sdl

void Platform::showLoneMessageBox(const std::string& title, const std::string& text) {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted && (std::string_view(wanted) == "offscreen" || std::string_view(wanted) == "dummy")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

std::unique_ptr<Platform> Platform::create(const PlatformOptions& options, const std::optional<WindowPlace>& restore) {
    std::string error;
    std::shared_ptr<sdl::Device> device;
    std::optional<WindowPlace> windowed;
    if (options.window) {
        // A player who asked for a window and gets none must hear so at once, not face a game
        // that runs where nobody can see it.
        device = sdl::openWindow(options, restore, windowed, error);
        if (!device) throw std::runtime_error("no window could be opened (" + error + ")");
        // With no display SDL quietly falls back to its offscreen driver; only a run that asked
        // for that driver may have its "window" there.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && std::string_view(driver) == "offscreen" && !(wanted && std::string_view(wanted) == "offscreen"))
            throw std::runtime_error("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set to a running one?)");
    }
    const bool window = device != nullptr;
    if (!device) device = sdl::openOffscreen(options, error);
    if (!device) {
        // Only an out-of-memory machine gets here; nothing can be drawn at all.
        engine::warn("platform: cannot create the offscreen renderer: %s", error.c_str());
        std::abort();
    }
    return std::make_unique<sdl::SdlPlatform>(std::move(device), window, windowed);
}

}  // namespace engine
