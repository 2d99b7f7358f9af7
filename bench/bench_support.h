// What the game's benchmarks share: a headless runtime on the built content, with SDL's
// offscreen video and no sound card, its store in memory and a short event log, and the game's
// shared state as it is when the library loads.
#pragma once

#include <cstdlib>
#include <memory>

#include "app/Globals.h"
#include "engine/events.h"
#include "engine/runtime.h"

namespace bench {

inline std::unique_ptr<engine::Runtime> HeadlessGame() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::RuntimeOptions o;
    o.resourceDir = GRILLVANE_RESOURCES_DIR;
    o.audio = false;
    o.echoLogToStderr = false;
    auto rt = std::make_unique<engine::Runtime>(o);
    rt->events().setCapacity(256);  // nobody reads it, and a long run must not grow it
    ResetGlobalsForTests();
    return rt;
}

}  // namespace bench
