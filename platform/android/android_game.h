// The game's start on Android, as a function over the same runtime the desktop uses, so that
// the desktop build compiles and tests it: the phone's SDL_main (library.cpp) only adds the
// storage folder it asks SDL for and the frame loop.
#pragma once

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/runtime.h"

namespace android {

struct StartOptions {
    std::string storageDir;   // the activity's internal storage: the settings store and my_image.png; made if missing
    std::string resourceDir;  // where content is read from; "" = the APK's assets
    bool window = true;       // the phone's window; tests start headless
    // The window asked for; a phone's window takes the size of its screen (tests give shapes).
    int windowWidth = 1024;
    int windowHeight = 768;
};

// The runtime options of the phone: content under resourceDir, everything written into
// storageDir, the window held in landscape, 1024 x 768 until the window reports its real size,
// the keyboard the activity last reported (touch without one).
engine::RuntimeOptions RuntimeOptionsFor(const StartOptions& options);

// Builds the runtime, connects the host calls and the services plug-ins to the app's Java
// classes through JNI, launches `app` and applies what the host reported before the game was
// there (a scale ratio, the safe-area insets, the audio focus, a keyboard attached). A start that fails (no window
// can be opened, the launch throws) is told to the player in a message box, and gives null.
std::unique_ptr<engine::Runtime> StartGame(const StartOptions& options, engine::Application& app);

}  // namespace android
