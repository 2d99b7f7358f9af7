// The game's start on Android; see android_game.h.
#include "android_game.h"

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
    return o;
}

std::unique_ptr<engine::Runtime> StartGame(const StartOptions& options, engine::Application& app) {
    auto runtime = std::make_unique<engine::Runtime>(RuntimeOptionsFor(options));
    if (options.storageDir.empty())
        engine::warn("android: the activity has no internal storage folder; nothing will be saved this time");
    runtime->host().setEndpoint(std::make_shared<engine::jni::JniHostEndpoint>());
    InstallAndroidServices();
    runtime->launch(app);
    ApplyEarlyScaleReport();
    ApplyEarlyDeviceReports();
    return runtime;
}

}  // namespace android
