// engine/runtime.h — the runtime owns every engine subsystem and advances the game one frame
// at a time. Game code reaches it through the accessors below; tests create a fresh runtime per
// test and destroy it after, so nothing leaks between tests.
//
// One frame (step): run the tasks posted from other threads -> deliver queued input as touches
// -> timers (in the order they were scheduled) -> actions -> apply a pending scene change ->
// offer again the key presses nothing took yet (engine/keys.h) -> draw (when drawing is on) ->
// destroy the nodes released during the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "engine/keys.h"
#include "engine/store.h"
#include "engine/system.h"
#include "engine/types.h"
#include "engine/touch.h"

namespace engine {

class Application;
class AudioEngine;
class Director;
class EventLog;
class FileUtils;
class HostBridge;
class KeyDispatcher;
class Node;
class Random;
class Renderer;
class Scheduler;
class ActionManager;
class SettingsStore;
class TextureCache;
class TouchDispatcher;

struct RuntimeOptions {
    bool window = false;            // false: headless (no window; software drawing on demand)
    bool audio = true;              // try an audio device (headless runs use SDL's dummy driver)
    std::string resourceDir;        // where content is read from
    std::string writableDir;        // settings store and saved pictures; "" keeps the store in memory
    std::string storeFileName = "settings.sqlite";
    // Who decides that this game owns the store's file (engine/store.h): an flock beside it, or
    // the host (a web page's own lock), which then calls claimStore().
    StoreOwnership storeOwnership = StoreOwnership::FileLock;
    std::uint64_t seed = 1;
    int windowWidth = 1024;         // the frame (window) size in pixels
    int windowHeight = 768;
    // The first window fits the display: the largest window of windowWidth:windowHeight's shape
    // whose frame (title bar and borders included) fits the display's usable area, at most
    // windowWidth x windowHeight unless the display is much larger (then two thirds of what
    // fits), centred in that area. Off: exactly windowWidth x windowHeight.
    bool fitWindowToDisplay = false;
    std::string windowTitle = "game";
    std::string windowIcon;         // a picture of the resource folder for the window's icon; "" none
    bool echoLogToStderr = true;    // debug log lines also go to stderr (trouble always does; engine/log.h)
    // A desktop computer's session: the platform's key presses and the window's keyboard focus
    // reach the game (engine/keys.h), F11 toggles full screen. A phone never sets it.
    bool desktop = false;
    // The input the player starts with (engine/keys.h), until they use another; unset: mouse and
    // keyboard for a desktop session or an attached keyboard, touch otherwise. A web page asks
    // the browser's pointer.
    std::optional<InputKind> inputKind;
    // A phone's or tablet's keyboard is attached as the game starts (setKeyboardAttached follows
    // it): its key presses reach the game, as a desktop session's do. A desktop always has them.
    bool keyboardAttached = false;
    // Messages (engine/log.h) are shown in the game as notices over the running scene
    // (engine/notice.h) instead of the platform's modal box: a desktop window, a web page.
    bool notices = false;
    // The window is held in landscape, either way up (the platform is asked for nothing else
    // before the window exists); the game keeps its landscape design even while the window
    // is still taller than wide.
    bool landscapeOnly = false;
    // The first scene's pictures: decoded while the window and its renderer are being made, so
    // that the first scene finds them ready (TextureCache::decodeAhead).
    std::vector<std::string> firstPictures;
    RendererChoice renderer = RendererChoice::Auto;  // a window's (engine/src/sdl/renderer_choice.h)
    // A window to open where the player left it: asked of the host once the store is open and
    // before the window is made (the host keeps it in the store under keys of its own). The
    // window opens so only where it fits on one of the screens there are now (a screen since
    // unplugged or made smaller does not hold it); otherwise as the options above say.
    std::function<std::optional<WindowPlace>(const SettingsStore&)> windowToRestore;
};


// What the frames did since it was last asked (Runtime::takeFrameStats): a window's benchmark and
// tests read it.
struct FrameStats {
    std::uint64_t steps = 0;       // game steps
    std::uint64_t drawn = 0;       // frames drawn (render())
    std::uint64_t shown = 0;       // of which put something on the screen (a window's present), of which
    std::uint64_t inPart = 0;      //   only the rectangles where they changed
    std::uint64_t mismatches = 0;  // frames drawn in part that differ from the same frame drawn whole (checking)
    std::vector<double> seconds;   // what each paced frame cost: its events, step and drawing (the latest ones)
    // When the first frame was shown, in seconds of the system's monotonic clock (std::chrono::
    // steady_clock, which another process reads alike: a launch measured from outside); 0: not yet.
    double firstShownAt = 0;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The engine thread's runtime, from the moment its construction begins to the end of its
    // destruction (its own subsystems use it while they are built and torn down). Other
    // threads use postFromHost instead: exists() then current() would race the teardown.
    static Runtime& current();                       // asserts that one exists
    static bool exists();
    // Any thread: hands `task` to the runtime that is whole at this moment (built, and not yet
    // being torn down) to run at its next step; false when there is none, or when
    // kMostHostTasks handed over this way are already waiting (a flood from a host thread must
    // not grow memory without end). A task that was handed over but not yet run when the
    // runtime goes is dropped with it.
    // A `report` (the host's answer to something the player asked for: a picture saved or not)
    // still finds a place when other tasks have filled the queue: up to kMostHostReports more.
    static bool postFromHost(std::function<void()> task, bool report = false);
    static constexpr std::size_t kMostHostTasks = 4096;
    static constexpr std::size_t kMostHostReports = 64;

    // Launches the application (context attributes, then applicationDidFinishLaunching).
    bool launch(Application& app);
    void enterBackground();                          // the app's handler, as the platform would
    void enterForeground();
    // What the system says, handled at once as the list above tells, and recorded as
    // {"kind":"system","event":NAME}. A Background while in the background (or a Foreground
    // while not) is nothing new and is neither handled nor recorded.
    void deliver(SystemEvent event);
    bool inBackground() const { return background_; }

    // One frame of dt seconds. The clock moves first: during the frame, time() is the game time
    // at its end (a timer due after 1.0 s fires, and records events, at time() == 1.0) and
    // frames() counts this frame.
    void step(double dt);
    double time() const { return time_; }           // game seconds advanced so far
    std::uint64_t frames() const { return frames_; }

    void injectTouch(TouchPhase phase, Vec2 designPoint);  // delivered in the next step
    void injectKey(Key key);                         // a key press, delivered in the next step
    void injectFocusLost();                          // the window lost the keyboard focus, next step
    void injectInputKind(InputKind kind);            // the player used this input, next step (in order)
    // A keyboard attached to a phone or tablet, or taken away (the platform says so): while one
    // is there its key presses reach the game; its coming makes the input mouse and keyboard (the
    // key caps come back), its going touch. In order with the input, from the next step.
    void setKeyboardAttached(bool attached);
    bool keyboardAttached() const { return keyboardAttached_; }
    void post(std::function<void()> task);           // thread-safe; runs at the next step

    // Draws the running scene now (headless: into the offscreen picture); false, drawing
    // nothing, while the app is in the background.
    bool render();
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Draws, then writes the frame as PNG (whole or not at all); `error` gets why it failed.
    bool saveScreenshot(const std::string& pngPath, std::string* error = nullptr);
    void setDrawEachStep(bool on) { drawEachStep_ = on; }
    // The frames since the last call.
    FrameStats takeFrameStats();
    // Each frame drawn only where it changed is checked against the same frame drawn whole, and a
    // difference logged and counted (FrameStats::mismatches).
    void setChecksFrames(bool on);

    // Desktop loop: real time, window events as touches, until the window closes. Paced by the
    // display where its presents wait for it (each step then whole refresh periods), else by the
    // engine's timer (engine/src/frame_pacer.h).
    int runLoop();
    void requestQuit() { quit_ = true; }
    // What a process that ends now must do first: work under way (a picture being saved) is
    // finished and the store committed. A window's process may then end at once, without the
    // slow teardown of the sound device and the display connection.
    void finishForExit();
    bool quitRequested() const { return quit_; }
    // Window events of the platform since the last call: touches are queued for the next step,
    // background/foreground and resizes are handled. False once the window asked to close.
    bool pumpEvents();
    void paceFrame(double frameStartSeconds);        // sleep out the rest of one animation interval
    double wallSeconds() const;                      // the platform's monotonic clock
    // Full screen for a window (recorded as a "fullscreen" event; headless runs only record it).
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    // The window's place now, for the host to keep (full screen: the window it goes back to);
    // none headless.
    std::optional<WindowPlace> windowPlace() const;

    Director& director();
    TouchDispatcher& touches();
    KeyDispatcher& keys();
    TextureCache& textures();
    AudioEngine& audio();
    SettingsStore& store();
    // The store claimed for this game (SettingsStore::claim), the player told, as at a launch,
    // where the file it read then was damaged or cannot be saved to. False: another game owns it.
    bool claimStore();
    HostBridge& host();
    EventLog& events();
    Random& random();
    FileUtils& files();
    Renderer& renderer();
    const RuntimeOptions& options() const { return options_; }

    struct Impl;
    Impl& impl() { return *impl_; }
    void releaseLater(Node* node);                   // destroy at the end of this frame

private:
    void tellOfTheStoreRead();  // damage found in what the store read, or no saving to it
    RuntimeOptions options_;
    std::unique_ptr<Impl> impl_;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool drawEachStep_ = false;
    bool quit_ = false;
    bool fullscreen_ = false;
    bool keyboardAttached_ = false;
    bool background_ = false;
    std::uint64_t framesDrawn_ = 0;
    void recordFrameCost(double seconds);
    FrameStats stats_;
    double firstShownAt_ = 0;
    std::uint64_t mismatchesTaken_ = 0;
};

// Accessors for game code: the current runtime's subsystems.
Director& director();
AudioEngine& audio();
SettingsStore& store();
HostBridge& host();
TextureCache& textures();
TouchDispatcher& touches();
KeyDispatcher& keys();
FileUtils& files();
EventLog& events();

}  // namespace engine
