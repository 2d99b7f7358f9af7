// engine/src/runtime_impl.h — what the runtime owns. Engine sources reach the subsystems
// through Runtime::current().impl(); game code uses the accessors of engine/runtime.h.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host.h"
#include "engine/keys.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "engine/touch.h"
#include "action_manager.h"
#include "notice_board.h"
#include "platform.h"
#include "scheduler.h"

namespace engine {

class Application;

// Work under way that must end before the runtime does (a picture being saved): ~Runtime
// finishes each one still alive, first, while every subsystem is still there.
struct PendingWork {
    virtual ~PendingWork() = default;
    virtual void finish() = 0;                       // engine thread; a second call does nothing
};

struct Runtime::Impl {
    explicit Impl(std::uint64_t seed) : random(seed) {}

    // Created in this order by the runtime and destroyed in the reverse order, after every
    // scene and node is gone.
    EventLog events;
    Random random;
    std::unique_ptr<FileUtils> files;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<HostBridge> host;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<ActionManager> actions;
    std::unique_ptr<TouchDispatcher> touches;
    std::unique_ptr<KeyDispatcher> keys;
    std::unique_ptr<Director> director;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<NoticeBoard> notices;            // RuntimeOptions::notices only

    std::vector<Node*> released;                     // deferred-release list
    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;        // posted from any thread
    std::size_t hostTasks = 0;                       // of them, through postFromHost (bounded)
    std::size_t hostReports = 0;                     // of those, reports past the bound
    bool hostFloodTold = false;
    // Injected input for the next step, in arrival order.
    struct Input {
        enum class Kind { Touch, Key, FocusLost, InputKind } kind = Kind::Touch;
        TouchPhase phase = TouchPhase::Began;
        Vec2 point;
        Key key = Key::Unknown;
        engine::InputKind inputKind = engine::InputKind::Touch;
    };
    std::vector<Input> input;
    Application* app = nullptr;
    bool tearingDown = false;
    bool toldMemoryRanOut = false;  // the spare was used once, and the log said so
    bool framesDrawn = false;                        // a frame has been drawn (render())
    std::deque<std::string> messageBoxDetails;       // for message boxes to come (engine/log.h)
    std::vector<std::weak_ptr<PendingWork>> pending; // see PendingWork

    void finishBeforeTeardown(const std::shared_ptr<PendingWork>& work);
    void finishPending();                            // ~Runtime, before anything is torn down

    void destroyReleased();                          // until nothing more is released
};

// Director internals the runtime drives.
struct Director::Impl {
    Scene* running = nullptr;
    Scene* pending = nullptr;
    Transition pendingTransition;
    bool fading = false;
    Scene* fadeFrom = nullptr;
    Scene* fadeTo = nullptr;
    double fadeDuration = 0;
    double fadeElapsed = 0;
    bool fadeMidDone = false;
    std::unique_ptr<GLView> view;
    GLView fallbackView;                             // used until the game sets one

    const GLView& viewForDrawing() const;
    void update(double dt);                          // frame boundary: fade, pending change
    void draw(Renderer& renderer);                   // the running scene, or the fade
    void shutdown();                                 // exits and releases every scene

    void hold(Scene* s);
    void drop(Scene* s);                             // exit (if running), clean up, release
    void apply(Scene* next, Transition t);
    void recordSceneEvent(Scene* next, Transition t);
    void finishFade();
};

}  // namespace engine
