// The runtime: owns the subsystems and advances the game one frame at a time.
//
// Time: step(dt) advances time() and frames() first, so everything that happens during a
// frame (timers, actions, events) reads the game time at the end of that frame: a timer due
// after 1.0 s logs "t": 1.0, and during the n-th frame frames() reads n.
#include "engine/runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "frame_pacer.h"
#include "node_access.h"
#include "runtime_impl.h"
#include "spare_memory.h"

namespace engine {

namespace {
// The engine thread's runtime (see current()).
std::atomic<Runtime*> g_current{nullptr};
// The runtime host threads may reach: set once the constructor is done, cleared before the
// destructor touches anything, both under g_wholeMutex, which postFromHost holds while it
// queues. So a task is never queued on a runtime that is half built or half gone.
std::mutex g_wholeMutex;
Runtime* g_whole = nullptr;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    assert(!g_current && "only one Runtime may exist at a time; destroy the old one first");
#ifdef SIGXFSZ
    // A write past the system's limit on file sizes (ulimit -f) fails with EFBIG instead of
    // ending the process: the store keeps the values, retries and says why, the photo says so.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    keepSpareMemory();
    g_current.store(this, std::memory_order_release);
    impl_ = std::make_unique<Impl>(options_.seed);
    Impl& r = *impl_;
    r.events.setClock(&time_);
    r.files = std::make_unique<FileUtils>(options_.resourceDir, options_.writableDir);
    // The picture cache comes before the window: the first scene's pictures are decoded while
    // the window and its renderer are made (which takes the longest part of a launch).
    r.textures = std::make_unique<TextureCache>();
    r.textures->decodeAhead(options_.firstPictures);
    // The store before the window too: the window may open where the player left it.
    r.store = std::make_unique<SettingsStore>(
        options_.writableDir.empty() ? std::string() : options_.writableDir + "/" + options_.storeFileName,
        options_.storeOwnership);
    std::optional<WindowPlace> restore;
    if (options_.window && options_.windowToRestore) restore = options_.windowToRestore(*r.store);
    try {
        PlatformOptions platformOptions;
        platformOptions.window = options_.window;
        platformOptions.windowWidth = options_.windowWidth;
        platformOptions.windowHeight = options_.windowHeight;
        platformOptions.fitWindowToDisplay = options_.fitWindowToDisplay;
        platformOptions.landscapeOnly = options_.landscapeOnly;
        platformOptions.windowTitle = options_.windowTitle;
        platformOptions.windowIcon = options_.windowIcon;
        platformOptions.renderer = options_.renderer;
        r.platform = Platform::create(platformOptions, restore);
    } catch (...) {
        // No window could be opened: there is no runtime, and nothing may find a half-built one.
        g_current.store(nullptr, std::memory_order_release);
        throw;
    }
    assert(r.platform && "Platform::create returned nothing");
    if (const auto place = r.platform->windowPlace(); place && place->fullscreen) fullscreen_ = true;
    r.host = std::make_unique<HostBridge>();
    r.scheduler = std::make_unique<Scheduler>();
    r.actions = std::make_unique<ActionManager>();
    r.touches = std::make_unique<TouchDispatcher>();
    r.keys = std::make_unique<KeyDispatcher>();
    keyboardAttached_ = options_.keyboardAttached;
    r.keys->setInputKind(options_.inputKind.value_or(options_.desktop || keyboardAttached_ ? InputKind::MouseAndKeyboard
                                                                                           : InputKind::Touch));
    r.director = std::make_unique<Director>();
    // A window looks for its sound card in the frame after its first one (step()): a player sees
    // the splash at once even where SDL has to wait for a device that never answers.
    r.audio = std::make_unique<AudioEngine>(options_.audio, !options_.window);
    if (options_.notices) r.notices = std::make_unique<NoticeBoard>();
    tellOfTheStoreRead();
    std::lock_guard lock(g_wholeMutex);
    g_whole = this;
}

void Runtime::tellOfTheStoreRead() {
    const SettingsStore& store = *impl_->store;
    // The player hears once that the saved progress was damaged, where the damaged file is kept,
    // and whether the game goes on from what could still be read of it.
    if (!store.setAside().empty())
        messageBox("Saved progress was damaged",
                   ("Your saved progress was damaged. The damaged file is kept as " + store.setAside() +
                    (!store.recoveryNote().empty() ? "; the game goes on from " + store.recoveryNote() + "."
                     : store.recoveredCount() > 0  ? std::string("; the game goes on from what could still be read of it.")
                                                   : std::string("; nothing in it could be read, so the game starts afresh.")))
                       .c_str());
    // The player hears once that this run saves nothing (the store has logged the details). A
    // store that another game owns, or that waits for its host, is the game's to tell of.
    if (!store.problem().empty() && store.owned())
        messageBox("Progress cannot be saved",
                   ("Your progress cannot be saved this time: " + store.problem() +
                    ". You can play on; nothing will be kept after you quit.").c_str());
}

bool Runtime::claimStore() {
    if (impl_->store->owned()) return true;
    if (!impl_->store->claim()) return false;
    tellOfTheStoreRead();
    return true;
}

Runtime::~Runtime() {
    Impl& r = *impl_;
    r.finishPending();  // while the runtime is still whole
    {
        std::lock_guard lock(g_wholeMutex);
        if (g_whole == this) g_whole = nullptr;
    }
    r.tearingDown = true;
    // Scenes and nodes first: they unregister from the scheduler, the action manager and the
    // touch dispatcher as they die.
    if (r.director) r.director->impl().shutdown();
    r.notices.reset();
    r.destroyReleased();
    r.store.reset();
    r.audio.reset();
    r.textures.reset();
    r.director.reset();
    r.keys.reset();
    r.touches.reset();
    r.actions.reset();
    r.scheduler.reset();
    r.host.reset();
    r.platform.reset();
    r.files.reset();
    impl_.reset();
    g_current.store(nullptr, std::memory_order_release);
}

Runtime& Runtime::current() {
    Runtime* r = g_current.load(std::memory_order_acquire);
    if (!r) {
        // A programmer mistake, found at once in every build type.
        std::fprintf(stderr, "engine: no Runtime exists; create one (engine::Runtime rt{options}) before "
                             "using nodes, director() or any other engine accessor\n");
        std::abort();
    }
    return *r;
}

bool Runtime::exists() { return g_current.load(std::memory_order_acquire) != nullptr; }

bool Runtime::postFromHost(std::function<void()> task, bool report) {
    std::lock_guard lock(g_wholeMutex);
    if (!g_whole || !task) return false;
    Impl& r = *g_whole->impl_;
    std::lock_guard tasks(r.taskMutex);
    if (r.hostTasks >= kMostHostTasks && report && r.hostReports < kMostHostReports) {
        ++r.hostReports;  // the player hears of what they asked for, flood or not
        r.tasks.push_back(std::move(task));
        return true;
    }
    if (r.hostTasks >= kMostHostTasks) {
        // A flood: what does not fit waits for no frame. Said once until the queue drains.
        if (!r.hostFloodTold)
            std::fprintf(stderr, "engine: %zu tasks from host threads are waiting for the next frame; more are dropped\n",
                         r.hostTasks);
        r.hostFloodTold = true;
        return false;
    }
    ++r.hostTasks;
    r.tasks.push_back(std::move(task));
    return true;
}

// --- deferred release ---

void Runtime::releaseLater(Node* node) {
    if (!node) return;
    bool& listed = NodeAccess::inReleaseList(*node);
    if (listed) return;
    listed = true;
    impl_->released.push_back(node);
}

void Runtime::Impl::destroyReleased() {
    while (!released.empty()) {
        // First decide who dies (nothing is freed yet, so every entry is still valid), then
        // free them; a destructor that releases more nodes gets another round.
        std::vector<Node*> doomed;
        std::vector<Node*> list;
        list.swap(released);
        for (Node* n : list) {
            if (!n) continue;
            NodeAccess::inReleaseList(*n) = false;
            if (!n->getParent() && !NodeAccess::heldAsScene(*n)) doomed.push_back(n);
        }
        for (Node* n : doomed) delete n;
    }
}

// --- work that ends before the runtime ---

void Runtime::Impl::finishBeforeTeardown(const std::shared_ptr<PendingWork>& work) {
    std::erase_if(pending, [](const std::weak_ptr<PendingWork>& w) { return w.expired(); });
    pending.push_back(work);
}

void Runtime::Impl::finishPending() {
    // Finishing may start more (a callback that saves again); those are finished too.
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (std::shared_ptr<PendingWork> w = pending[i].lock()) w->finish();
    pending.clear();
}

void Runtime::finishForExit() {
    impl_->finishPending();
    if (impl_->store) impl_->store->flush();
}

// --- launching and the app's life cycle ---

bool Runtime::launch(Application& app) {
    impl_->app = &app;
    app.initGLContextAttrs();
    return app.applicationDidFinishLaunching();
}

void Runtime::enterBackground() {
    if (impl_->app) impl_->app->applicationDidEnterBackground();
}

void Runtime::enterForeground() {
    if (impl_->app) impl_->app->applicationWillEnterForeground();
}

// --- the renderer asked for ---

namespace {
struct RendererChoiceName {
    RendererChoice choice;
    const char* name;
};
constexpr RendererChoiceName kRendererChoiceNames[] = {
    {RendererChoice::Auto, "auto"}, {RendererChoice::OpenGL, "opengl"}, {RendererChoice::Software, "software"}};
}  // namespace

const char* rendererChoiceName(RendererChoice choice) {
    for (const RendererChoiceName& n : kRendererChoiceNames)
        if (n.choice == choice) return n.name;
    return "";
}

std::optional<RendererChoice> rendererChoiceFromName(std::string_view name) {
    for (const RendererChoiceName& n : kRendererChoiceNames)
        if (name == n.name) return n.choice;
    return std::nullopt;
}

// --- what the system says ---

namespace {
struct SystemEventName {
    SystemEvent event;
    const char* name;
};
constexpr SystemEventName kSystemEventNames[] = {
    {SystemEvent::Background, "background"},
    {SystemEvent::Foreground, "foreground"},
    {SystemEvent::FocusLost, "focus-lost"},
    {SystemEvent::FocusGained, "focus-gained"},
    {SystemEvent::RenderDeviceReset, "render-device-reset"},
    {SystemEvent::RenderTargetsReset, "render-targets-reset"},
    {SystemEvent::LowMemory, "low-memory"},
};
}  // namespace

const char* systemEventName(SystemEvent event) {
    for (const SystemEventName& n : kSystemEventNames)
        if (n.event == event) return n.name;
    return "";
}

std::optional<SystemEvent> systemEventFromName(std::string_view name) {
    for (const SystemEventName& n : kSystemEventNames)
        if (name == n.name) return n.event;
    return std::nullopt;
}

void Runtime::deliver(SystemEvent event) {
    Impl& r = *impl_;
    if ((event == SystemEvent::Background && background_) || (event == SystemEvent::Foreground && !background_)) return;
    events().record({{"kind", "system"}, {"event", systemEventName(event)}});
    switch (event) {
        case SystemEvent::Background:
            background_ = true;
            // Heard at the first frame back, before any time passes: the player returns to a
            // paused kitchen, not one that ran on while they were away.
            injectFocusLost();
            enterBackground();
            // The system may end an app in the background at any moment, without a word: what
            // the game changed is committed now, not only at exit.
            if (r.store) r.store->flush();
            break;
        case SystemEvent::Foreground:
            background_ = false;
            enterForeground();
            break;
        case SystemEvent::FocusLost:
            injectFocusLost();
            break;
        case SystemEvent::FocusGained:
            break;
        case SystemEvent::RenderDeviceReset: {
            std::string error;
            if (!r.platform->rebuildRenderer(error)) {
                warn("renderer: no renderer after the lost GPU context: %s", error.c_str());
                break;
            }
            render();
            break;
        }
        case SystemEvent::RenderTargetsReset:
            r.platform->targetsLost();
            render();
            break;
        case SystemEvent::LowMemory:
            r.textures->purgeForLowMemory();
            break;
    }
}

// --- one frame ---

void Runtime::injectInputKind(InputKind kind) {
    Impl::Input in;
    in.kind = Impl::Input::Kind::InputKind;
    in.inputKind = kind;
    impl_->input.push_back(in);
}

void Runtime::setKeyboardAttached(bool attached) {
    if (attached == keyboardAttached_) return;
    keyboardAttached_ = attached;
    if (!attached) impl_->keys->setKeyboardInUse(false);  // nobody types on a keyboard that is gone
    injectInputKind(attached ? InputKind::MouseAndKeyboard : InputKind::Touch);
}

void Runtime::injectTouch(TouchPhase phase, Vec2 designPoint) {
    impl_->input.push_back({Impl::Input::Kind::Touch, phase, designPoint, Key::Unknown});
}

void Runtime::injectKey(Key key) { impl_->input.push_back({Impl::Input::Kind::Key, {}, {}, key}); }

void Runtime::injectFocusLost() { impl_->input.push_back({Impl::Input::Kind::FocusLost, {}, {}, Key::Unknown}); }

void Runtime::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(impl_->taskMutex);
    impl_->tasks.push_back(std::move(task));
}

void Runtime::step(double dt) {
    Impl& r = *impl_;
    if (!r.director->isAnimating()) return;
    if (dt < 0) dt = 0;
    // Memory ran out since the last frame and the spare was used (spare_memory.h): where another
    // can be had, the game goes on, and the log says so once; where none can, the game ends
    // here, where nothing is half done.
    switch (holdSpareMemory()) {
        case SpareMemory::Held:
            break;
        case SpareMemory::TakenAgain:
            if (!std::exchange(r.toldMemoryRanOut, true))
                engine::warn("engine: out of memory for a moment; the spare kept for it was used, and the game goes on");
            break;
        case SpareMemory::Gone:
            throw std::bad_alloc();
    }
    time_ += dt;
    ++frames_;
    ++stats_.steps;
    r.scheduler->beginFrame();
    if (r.framesDrawn) r.audio->openDevice();  // a window's, once its first frame is up; then nothing

    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(r.taskMutex);
        tasks.swap(r.tasks);
        r.hostTasks = 0;
        r.hostReports = 0;
        r.hostFloodTold = false;
    }
    for (auto& task : tasks) task();  // tasks they post run next frame

    std::vector<Impl::Input> input;
    input.swap(r.input);
    for (const Impl::Input& in : input) {
        switch (in.kind) {
            case Impl::Input::Kind::Touch:
                // A finger (or the mouse) takes over from the keyboard. A tap dismisses a
                // notice and still reaches the game.
                if (in.phase == TouchPhase::Began) {
                    r.keys->setKeyboardInUse(false);
                    if (r.notices) r.notices->dismiss();
                }
                r.touches->dispatch(in.phase, in.point);
                break;
            case Impl::Input::Kind::Key:
                if (in.key == Key::Escape && r.notices && r.notices->dismiss()) break;  // that is all Escape does then
                if (!r.keys->dispatchKey(in.key) && in.key == Key::F11 && options_.desktop) setFullscreen(!fullscreen_);
                break;
            case Impl::Input::Kind::FocusLost:
                r.keys->dispatchFocusLost();
                break;
            case Impl::Input::Kind::InputKind:
                r.keys->setInputKind(in.inputKind);
                break;
        }
    }

    if (r.notices) r.notices->update(dt);
    r.scheduler->update(dt);
    r.actions->update(dt);
    r.director->impl().update(dt);
    r.keys->offerKeptPresses();
    r.keys->deliverWaitingFocusLoss();
    if (drawEachStep_) render();
    r.scheduler->endFrame();
    r.destroyReleased();
}

// --- drawing ---

namespace {
// Around a letterboxed design area, the view's surround picture instead of black bars; null
// where the design area fills the frame. Looked up in the texture cache each frame: a cache a
// scene emptied, or rebuilt after a reset, is simply asked again.
std::shared_ptr<Texture> surroundOf(const GLView& view, Size frame) {
    if (view.getSurroundPicture().empty()) return nullptr;
    GLView mapped = view;
    mapped.setFrameSize(frame);
    const Rect v = mapped.getViewport();
    if (int(std::lround(v.size.width)) >= int(frame.width) && int(std::lround(v.size.height)) >= int(frame.height))
        return nullptr;
    return textures().addImage(view.getSurroundPicture());
}

// A frame's pictures: the running scene (or the fade), then a notice over everything.
void drawFrame(Runtime::Impl& r) {
    Director::Impl& d = r.director->impl();
    const GLView& view = d.viewForDrawing();
    r.platform->beginFrame(view, surroundOf(view, r.platform->frameSize()));
    d.draw(r.platform->renderer());
    if (r.notices) r.notices->draw(r.platform->renderer(), r.director->getWinSize());
}
}  // namespace

bool Runtime::render() {
    Impl& r = *impl_;
    if (background_) return false;  // a phone's surface may be gone already
    ++framesDrawn_;
    drawFrame(r);
    const Platform::Shown shown = r.platform->endFrame();
    ++stats_.drawn;
    if (options_.window && shown != Platform::Shown::Nothing) {
        ++stats_.shown;
        if (firstShownAt_ == 0)
            firstShownAt_ = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    if (options_.window && shown == Platform::Shown::InPart) ++stats_.inPart;
    r.framesDrawn = true;
    return true;
}

FrameStats Runtime::takeFrameStats() {
    const std::uint64_t mismatches = impl_->platform->frameMismatches();
    stats_.mismatches = mismatches - mismatchesTaken_;
    mismatchesTaken_ = mismatches;
    FrameStats out = std::move(stats_);
    stats_ = {};
    out.firstShownAt = firstShownAt_;
    return out;
}

void Runtime::setChecksFrames(bool on) { impl_->platform->setChecksFrames(on); }

bool Runtime::saveScreenshot(const std::string& pngPath, std::string* error) {
    Impl& r = *impl_;
    // Away, nothing is drawn: the frame there is (headless: the last one drawn) is what is saved.
    if (background_) return r.platform->saveFramePng(pngPath, error);
    // Read before the frame is shown: a window's pixels are gone once it is.
    drawFrame(r);
    const bool ok = r.platform->saveFramePng(pngPath, error);
    r.platform->endFrame();
    return ok;
}

// --- the desktop loop ---

bool Runtime::pumpEvents() {
    Impl& r = *impl_;
    Platform& p = *r.platform;
    PlatformEvent ev;
    while (!quit_ && p.pollEvent(ev)) {
        Director::Impl& d = r.director->impl();
        // What the player touched or pressed says which input they use, before the game hears it.
        // A key only counts where the keyboard reaches the game: a desktop's, a phone's attached one.
        const bool keyboard = options_.desktop || keyboardAttached_;
        if (ev.input && (ev.kind != PlatformEvent::Kind::KeyPressed || keyboard)) injectInputKind(*ev.input);
        switch (ev.kind) {
            case PlatformEvent::Kind::TouchBegan:
                injectTouch(TouchPhase::Began, d.viewForDrawing().windowToDesign(ev.windowPixel));
                break;
            case PlatformEvent::Kind::TouchMoved:
                injectTouch(TouchPhase::Moved, d.viewForDrawing().windowToDesign(ev.windowPixel));
                break;
            case PlatformEvent::Kind::TouchEnded:
                injectTouch(TouchPhase::Ended, d.viewForDrawing().windowToDesign(ev.windowPixel));
                break;
            case PlatformEvent::Kind::Quit:
                quit_ = true;
                break;
            case PlatformEvent::Kind::System:
                deliver(ev.system);
                break;
            case PlatformEvent::Kind::KeyPressed:
                // Back is every platform's (a phone's back button); the keyboard's other keys reach
                // the game where there is one to type on.
                if (keyboard || ev.key == Key::Back) injectKey(ev.key);
                break;
            case PlatformEvent::Kind::LayoutChanged:
                if (keyboard) r.keys->dispatchLayoutChanged();
                break;
            case PlatformEvent::Kind::Resized: {
                const Size s{float(ev.width), float(ev.height)};
                if (d.view) d.view->setFrameSize(s);
                d.fallbackView.setFrameSize(s);
                break;
            }
        }
    }
    return !quit_;
}

int Runtime::runLoop() {
    Impl& r = *impl_;
    Platform& p = *r.platform;
    // Paced by the display where its presents wait for it, else by the engine's timer.
    FramePacer pacer;
    pacer.setDisplayPeriod(p.displayPeriod());
    if (pacer.displayPaces())
        engine::log("frames: paced by the display, %.1f Hz", 1.0 / p.displayPeriod());
    else
        engine::log("frames: paced by the engine's timer (the window's presents do not wait for the display)");
    bool toldLies = false;
    pacer.stepFor(p.wallSeconds());
    while (pumpEvents()) {
        const double start = p.wallSeconds();
        step(std::clamp(pacer.stepFor(start), 0.0, 0.25));
        const std::uint64_t shownBefore = stats_.shown;
        render();
        const double done = p.wallSeconds();
        const double sleep = pacer.sleepAfter(start, done, stats_.shown != shownBefore, r.director->getAnimationInterval());
        if (pacer.displayLies() && !toldLies) {
            engine::log("frames: presents do not wait for the display here; the engine's timer paces the frames");
            toldLies = true;
        }
        recordFrameCost(done - start);
        p.sleepSeconds(sleep);
    }
    return 0;
}

void Runtime::recordFrameCost(double seconds) {
    // The latest frames' costs, for whoever reads them (takeFrameStats); a long run keeps no more.
    constexpr std::size_t kMostCosts = 1 << 16;
    if (stats_.seconds.size() >= kMostCosts) stats_.seconds.erase(stats_.seconds.begin(), stats_.seconds.begin() + kMostCosts / 2);
    stats_.seconds.push_back(seconds);
}

void Runtime::paceFrame(double frameStartSeconds) {
    Platform& p = *impl_->platform;
    const double interval = impl_->director->getAnimationInterval();
    const double spent = p.wallSeconds() - frameStartSeconds;
    recordFrameCost(spent);
    if (interval > spent) p.sleepSeconds(interval - spent);
}

double Runtime::wallSeconds() const { return impl_->platform->wallSeconds(); }

std::optional<WindowPlace> Runtime::windowPlace() const { return impl_->platform->windowPlace(); }

void Runtime::setFullscreen(bool on) {
    fullscreen_ = on;
    events().record({{"kind", "fullscreen"}, {"on", on}});
    impl_->platform->setFullscreen(on);
}

// --- accessors ---

Director& Runtime::director() { return *impl_->director; }
TouchDispatcher& Runtime::touches() { return *impl_->touches; }
KeyDispatcher& Runtime::keys() { return *impl_->keys; }
TextureCache& Runtime::textures() {
    assert(impl_->textures && "the texture cache is not there yet (used while the runtime is being built?)");
    return *impl_->textures;
}
AudioEngine& Runtime::audio() {
    assert(impl_->audio && "the audio engine is not there yet (used while the runtime is being built?)");
    return *impl_->audio;
}
SettingsStore& Runtime::store() {
    assert(impl_->store && "the settings store is not there yet (used while the runtime is being built?)");
    return *impl_->store;
}
HostBridge& Runtime::host() { return *impl_->host; }
EventLog& Runtime::events() { return impl_->events; }
Random& Runtime::random() { return impl_->random; }
FileUtils& Runtime::files() { return *impl_->files; }
Renderer& Runtime::renderer() { return impl_->platform->renderer(); }

Director& director() { return Runtime::current().director(); }
AudioEngine& audio() { return Runtime::current().audio(); }
SettingsStore& store() { return Runtime::current().store(); }
HostBridge& host() { return Runtime::current().host(); }
TextureCache& textures() { return Runtime::current().textures(); }
TouchDispatcher& touches() { return Runtime::current().touches(); }
KeyDispatcher& keys() { return Runtime::current().keys(); }
FileUtils& files() { return Runtime::current().files(); }
EventLog& events() { return Runtime::current().events(); }
Platform& platform() {
    Runtime& rt = Runtime::current();
    assert(rt.impl().platform && "the platform is not there yet (used while the runtime is being built?)");
    return *rt.impl().platform;
}

}  // namespace engine
