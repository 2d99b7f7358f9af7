// The game in a web page. The page (index.html) loads this module; main() mounts the persistent
// folder and loads it from the browser's storage, then the game starts and its frames run from
// the browser's animation frame. The page being hidden and shown again is the app going to the
// background and coming back.
//
//   /grillvane   the writable folder: the settings store and my_image.png, kept in IndexedDB
//                (emscripten's IDBFS); written back after every store commit and when the page
//                is hidden or closed. A write-back the browser refuses (its storage full) is
//                told to the store, which tells the player as a failed save is told, and is
//                tried again at the next save. A browser that keeps no storage (a private
//                window) leaves it in memory, and the player is told so once.
//                One tab of the game at a time owns the folder (the page's Web Locks decide,
//                page_library.js): only the owner writes it back; another tab reads it, plays
//                nothing and offers to play here, which makes the owner save and let go.
//   /res         the content, packed beside the module
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/inspect.h"
#include "engine/keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "web_host_activity.h"

// The page's side (page_library.js).
extern "C" {
void grillvane_keep_sdl_helpers();
void page_install_storage();       // the folder's write-back, which ends however the browser answers
void page_sync_storage();          // write the folder back to the browser's storage
void page_watch_lifecycle();       // listen to the page being hidden, shown and closed
void page_hold_sound(int hold);    // hold the page's sound (1) or let it go (0)
void page_start_tabs();            // the page's side of one tab owning the progress
}

namespace {

constexpr const char* kWritableDir = "/grillvane";

std::unique_ptr<engine::Runtime> g_runtime;
std::unique_ptr<AppDelegate> g_app;
double g_lastFrame = 0;

// What the frames cost (events, step and draw, in ms), the latest kFrameCosts of them, for the
// page's benchmark.
// Each frame's parts too (events, step, draw), for the benchmark's look at the dearest ones.
constexpr std::size_t kFrameCosts = 600;
struct FrameCost {
    double total, events, step, draw;
};
std::vector<FrameCost> g_frameCosts;
std::size_t g_nextCost = 0;

void frame() {
    engine::Runtime& rt = *g_runtime;
    const double begin = emscripten_get_now();
    if (!rt.pumpEvents()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double pumped = emscripten_get_now();
    const double now = rt.wallSeconds();
    const double dt = std::clamp(now - g_lastFrame, 0.0, 0.25);
    g_lastFrame = now;
    rt.step(dt);
    const double stepped = emscripten_get_now();
    rt.render();
    const double end = emscripten_get_now();
    const FrameCost cost{end - begin, pumped - begin, stepped - pumped, end - stepped};
    if (g_frameCosts.size() < kFrameCosts)
        g_frameCosts.push_back(cost);
    else
        g_frameCosts[g_nextCost] = cost;
    g_nextCost = (g_nextCost + 1) % kFrameCosts;
    // The moment the first frame is drawn, in the page's clock (from the start of navigation).
    static bool firstDrawn = false;
    if (!firstDrawn) EM_ASM({ Module.grillvaneFirstFrameAt = performance.now(); });
    firstDrawn = true;
}

std::string g_answer;  // the last inspection, kept until the next one

}  // namespace

extern "C" {

// Starts the game once the folder is loaded; persistent is 0 when the browser keeps no storage,
// owner 0 when another tab of the game owns the progress.
EMSCRIPTEN_KEEPALIVE void grillvane_start(int persistent, int owner) {
    engine::RuntimeOptions o;
    o.window = true;
    o.audio = true;
    o.resourceDir = "/res";
    o.writableDir = kWritableDir;
    o.windowTitle = "Grillvane";
    // A computer's browser has a keyboard, and the page loses and regains the focus as a
    // desktop window does; a phone's browser simply never sends the keys.
    o.desktop = true;
    // The player starts with a phone's finger or a mouse and keyboard, as the page's main pointer
    // says (a laptop with a touch screen starts with its mouse); the last input used decides after.
    o.inputKind = EM_ASM_INT({ return Module.firstInput && Module.firstInput() === 'touch' ? 1 : 0; })
                      ? engine::InputKind::Touch
                      : engine::InputKind::MouseAndKeyboard;
    // What the game tells the player shows as a notice over the running game: a browser's own
    // box would stop the page until it is answered.
    o.notices = true;
    o.echoLogToStderr = false;
    o.seed = std::uint64_t(emscripten_get_now() * 1000.0);
    // The page decides which tab saves (its lock), not a lock file.
    o.storeOwnership = engine::StoreOwnership::Host;
    try {
        g_runtime = std::make_unique<engine::Runtime>(o);
    } catch (const std::exception& e) {
        engine::warn("web: the game cannot start: %s", e.what());
        EM_ASM({ if (Module.grillvaneFailed) Module.grillvaneFailed(UTF8ToString($0)); }, e.what());
        return;
    }
    engine::Runtime& rt = *g_runtime;
    rt.events().setCapacity(5000);
    web::ConnectWebHost(rt);
    rt.store().setCommitListener([] { page_sync_storage(); });
    // The owner's store saves from the launch on; another tab's reads what the owner saved.
    if (owner) rt.claimStore();
    if (!persistent)
        engine::messageBox("Progress is not kept",
                           "This browser keeps no storage for the game here (a private window?). You can play "
                           "on; your progress is kept only until the page is closed.");
    g_app = std::make_unique<AppDelegate>();
    rt.launch(*g_app);
    page_watch_lifecycle();
    g_lastFrame = rt.wallSeconds();
    emscripten_set_main_loop(frame, 0, 0);
}

// The page was hidden (1) or shown (0): the lifecycle events SDL queued are handled now, the
// sound is held while hidden, and the folder is written back.
EMSCRIPTEN_KEEPALIVE void grillvane_page_visibility(int hidden) {
    if (!g_runtime) return;
    g_runtime->pumpEvents();
    page_hold_sound(hidden);
    if (hidden) page_sync_storage();
    // The next frame counts from now: the time away is no game time.
    g_lastFrame = g_runtime->wallSeconds();
}

// How a write-back of the folder ended: refused (`why`, in plain words) or kept.
EMSCRIPTEN_KEEPALIVE void grillvane_sync_failed(const char* why) {
    if (g_runtime) g_runtime->store().keepFailed(why ? why : "");
}

EMSCRIPTEN_KEEPALIVE void grillvane_sync_kept() {
    if (g_runtime) g_runtime->store().kept();
}

// Another tab takes the progress over: everything changed is saved into the folder (which the
// page then writes back before it lets go) and the game plays on in memory. 1: all was saved.
EMSCRIPTEN_KEEPALIVE int grillvane_release_store() {
    if (!g_runtime) return 1;
    const bool saved = g_runtime->store().release("the game is played in another tab");
    g_runtime->deliver(engine::SystemEvent::FocusLost);  // a kitchen waits, paused
    return saved ? 1 : 0;
}

// This tab owns the progress now: the store reads the folder anew (as the page has just read it
// back) and saves from here on; the game shows what it read.
EMSCRIPTEN_KEEPALIVE int grillvane_claim_store() {
    if (!g_runtime) return 0;
    return g_runtime->claimStore() ? 1 : 0;
}

// The page covers the game (the phone held upright, which the game is not played in): an
// interruption, as the window losing the focus is.
EMSCRIPTEN_KEEPALIVE void grillvane_page_interrupted() {
    if (g_runtime) g_runtime->deliver(engine::SystemEvent::FocusLost);
}

// For the page's tests: "scene" (the running scene as the scripted runner dumps it), "store"
// (every stored key), "events" (the event log so far), "time" (game seconds, frames, and
// whether a scene change is under way) or
// "frameCosts" (what the frames since the last such call cost, ms; "frameParts": each as [total,
// events, step, draw]), as JSON text. Players never see it.
EMSCRIPTEN_KEEPALIVE const char* grillvane_inspect(const char* what) {
    if (!g_runtime) return "null";
    const std::string w = what ? what : "";
    nlohmann::json answer;
    if (w == "scene") {
        const engine::Node* scene = g_runtime->director().getRunningScene();
        answer = scene ? engine::dumpNode(scene) : nlohmann::json(nullptr);
    } else if (w == "store") {
        answer = engine::dumpStore(g_runtime->store());
    } else if (w == "events") {
        answer = nlohmann::json::array();
        for (const nlohmann::json& e : g_runtime->events().pending()) answer.push_back(e);
    } else if (w == "time") {
        answer = {{"time", g_runtime->time()},
                  {"frames", g_runtime->frames()},
                  {"inTransition", g_runtime->director().isInTransition()}};
    } else if (w == "frameCosts" || w == "frameParts") {
        answer = nlohmann::json::array();
        for (const FrameCost& c : g_frameCosts)
            answer.push_back(w == "frameCosts" ? nlohmann::json(c.total) : nlohmann::json::array({c.total, c.events, c.step, c.draw}));
        g_frameCosts.clear();
        g_nextCost = 0;
    }
    g_answer = answer.dump();
    return g_answer.c_str();
}

}  // extern "C"

int main() {
    grillvane_keep_sdl_helpers();
    page_install_storage();
    page_start_tabs();
    // The folder is mounted and read back before anything of the game runs, and the page knows
    // whether this tab owns it.
    EM_ASM({
        const start = (persistent) => {
            Module.grillvanePersistent = persistent;
            Module.grillvaneTabs.decide(persistent, (owner) => Module._grillvane_start(persistent ? 1 : 0, owner ? 1 : 0));
        };
        FS.mkdir(UTF8ToString($0));
        try {
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(true, (err) => {
                if (err) console.log('grillvane: no storage for progress here: ' + err);
                start(!err);
            });
        } catch (e) {
            console.log('grillvane: no storage for progress here: ' + e);
            start(false);
        }
    }, kWritableDir);
    return 0;
}
