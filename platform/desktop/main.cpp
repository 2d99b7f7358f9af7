// The desktop runner: the game in a window, or headless on a virtual clock driven by a script.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "app/AppDelegate.h"
#include "desktop_host_activity.h"
#include "desktop_options.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "script_runner.h"
#include "window_memory.h"

namespace {

// Exit status of a run whose progress could not be saved in the end.
constexpr int kProgressNotSaved = 3;

// The end of a run: work under way is finished and what the game changed since its last flush
// goes to the disk now; a run whose last commit failed says so and fails, whatever else it ended
// with.
int endOfRun(engine::Runtime& runtime, int code) {
    // The window as the player leaves it, for the next launch to open the same.
    try {
        if (const auto place = runtime.windowPlace()) desktop::StoreWindowPlace(runtime.store(), *place);
        runtime.finishForExit();
    } catch (const std::bad_alloc&) {
        // Out of memory on the way out: what is won is committed all the same, if it can be.
        try {
            runtime.store().flush();
        } catch (const std::bad_alloc&) {
        }
    }
    engine::SettingsStore& store = runtime.store();
    if (store.isPersistent() && store.lastFlushFailed()) {
        std::cerr << "grillvane: the progress of this run could not be saved: " << store.failureReason() << "\n";
        return code == 0 ? kProgressNotSaved : code;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: SIGINT and SIGTERM only ask the run to stop, from its first moment on (a
    // headless or scripted run then ends cleanly, its progress committed), and a closed standard
    // output makes a write fail instead of killing the game before its last commit.
    desktop::StopOnSignals();
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    const auto options = desktop::parseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "grillvane: " << error << "\n(grillvane --help lists the options)\n";
        return 2;
    }
    if (options->help) {
        std::cout << desktop::usage();
        return 0;
    }
    if (options->headless) {
        // No sound card and no display are needed for a headless run.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    engine::RuntimeOptions ro;
    ro.window = !options->headless;
    ro.audio = true;
    ro.resourceDir = options->resourceDir.empty() ? GRILLVANE_RESOURCES_DIR : options->resourceDir;
    ro.writableDir = options->dataDir.empty() ? desktop::defaultDataDir() : options->dataDir;
    ro.seed = options->seedGiven ? options->seed
                                 : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    ro.windowWidth = options->width;
    ro.windowHeight = options->height;
    ro.fitWindowToDisplay = !options->sizeGiven;
    // The window opens where the player left it, unless --window says otherwise.
    if (!options->sizeGiven) ro.windowToRestore = desktop::StoredWindowPlace;
    ro.windowTitle = "Grillvane";
    ro.desktop = true;
    ro.notices = true;  // messages over the running game, never a box that stops it
    ro.windowIcon = "icon.png";
    ro.echoLogToStderr = options->verbose;
    ro.firstPictures = AppDelegate::FirstPictures();  // decoded while the window is made
    ro.renderer = options->renderer;

    // A window without a script keeps SDL's own handlers, which close the window (SDL puts them
    // in only where the default ones are); a stop asked for before then ends the run here.
    if (!options->headless && options->script.empty()) {
        desktop::LeaveStopSignalsToTheWindow();
        if (const int signal = desktop::stopSignal()) return 128 + signal;
    }

    std::unique_ptr<engine::Runtime> runtime;
    try {
        runtime = std::make_unique<engine::Runtime>(ro);
    } catch (const std::exception& e) {
        std::cerr << "grillvane: cannot start: " << e.what() << "\n";
        return 1;
    }
    desktop::ConnectDesktopHost(*runtime, options->picturesDir);

    // Nobody reads the event log of a played window; a script reads it with `events`. Either
    // way a long run must not grow it without end.
    runtime->events().setCapacity(options->script.empty() ? 1000 : 200000);

    AppDelegate app;
    runtime->launch(app);

    // A closed window ends the process within a frame: the store is committed and work under
    // way finished, then the process goes without waiting for the sound device and the display
    // connection to be torn down (which takes a desktop seconds).
    auto endWindowRun = [&runtime](int code) {
        code = endOfRun(*runtime, code);
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    };
    // Out of memory anywhere in a run that nothing nearer could take: a message, what the game
    // won committed, and an end (never a crash).
    try {
        if (!options->script.empty()) {
            desktop::ScriptRunner runner(*runtime);
            int code = 2;
            if (options->script == "-") {
                code = runner.run(STDIN_FILENO, std::cout, std::cerr);
            } else {
                const int in = ::open(options->script.c_str(), O_RDONLY | O_CLOEXEC);
                if (in < 0) {
                    std::cerr << "grillvane: cannot read the script " << options->script << "\n";
                    return 2;
                }
                code = runner.run(in, std::cout, std::cerr);
                ::close(in);
            }
            if (runtime->quitRequested()) endWindowRun(code);
            return endOfRun(*runtime, code);
        }
        if (options->headless) {
            // Headless without a script: the game runs in real time until it is stopped.
            while (!desktop::stopSignal()) {
                runtime->step(desktop::kFrameSeconds);
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
            }
            return endOfRun(*runtime, 0);
        }
        endWindowRun(runtime->runLoop());
    } catch (const std::bad_alloc&) {
        std::fputs("grillvane: out of memory; the game ends, its progress saved\n", stderr);
        endWindowRun(desktop::ScriptRunner::kOutOfMemory);
    }
}
