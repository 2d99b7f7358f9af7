// The game's start on Android; see android_game.h.
#include "android_game.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "android_services.h"
#include "bridge/NativeMethods.h"
#include "engine/host.h"
#include "engine/jni.h"
#include "engine/log.h"

namespace android {

engine::RuntimeOptions RuntimeOptionsFor(const StartOptions& options) {
    engine::RuntimeOptions o;
    o.window = options.window;
    o.audio = true;
    o.resourceDir = options.resourceDir;
    o.writableDir = options.storageDir;
    o.windowTitle = "Grillvane";
    o.windowWidth = options.windowWidth;
    o.windowHeight = options.windowHeight;
    // The manifest asks for landscape, but SDL would give a resizable window every rotation.
    o.landscapeOnly = true;
    // A finger unless the activity said a keyboard is attached; the caps and the keys follow it.
    o.keyboardAttached = ReportedKeyboardAttached();
    return o;
}

namespace {

// The player hears why the game is not there, and waits on the message until they have read
// it (the phone shows SDL's own box), instead of seeing the app vanish.
void TellTheStartFailed(const std::string& why) {
    engine::warn("Grillvane: cannot start: %s", why.c_str());
    const std::string text = "Grillvane could not start on this device (" + why +
                             "). Close the game and open it again; if that does not help, restart the device.";
    engine::messageBox("Grillvane cannot start", text.c_str());
}

}  // namespace

std::unique_ptr<engine::Runtime> StartGame(const StartOptions& options, engine::Application& app) {
    std::unique_ptr<engine::Runtime> runtime;
    try {
        runtime = std::make_unique<engine::Runtime>(RuntimeOptionsFor(options));
        if (options.storageDir.empty())
            engine::warn("android: the activity has no internal storage folder; nothing will be saved this time");
        runtime->host().setEndpoint(std::make_shared<engine::jni::JniHostEndpoint>());
        InstallAndroidServices();
        if (!runtime->launch(app)) throw std::runtime_error("the game did not finish launching");
        ApplyEarlyScaleReport();
        ApplyEarlyDeviceReports();
    } catch (const std::exception& e) {
        // Told while the runtime (and so its window) is still there, when there is one.
        TellTheStartFailed(e.what());
        return nullptr;
    }
    return runtime;
}

}  // namespace android
