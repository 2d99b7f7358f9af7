// libgrillvane.so — the library the Android host activity loads. It exports JNI_OnLoad (here),
// the two native methods of the host (Classes/bridge/NativeMethods.cpp, linked in whole) and
// SDL_main, which SDL's Android activity runs on its game thread once the library is loaded.
//
// Java side: com.velmora.grillvane.AppActivity (static host methods, nativeImageDownloaded),
// com.jni.NativeJNI.NativeJNI (getScaleRatio) and com.velmora.grillvane.plugins.* (the
// services plug-ins); see platform/android/app.
#include <memory>
#include <string>

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

#include "android_game.h"
#include "app/AppDelegate.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/runtime.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::jni::setJavaVM(vm);  // on the loading thread, whose class loader knows the app's classes
    return JNI_VERSION_1_6;
}

namespace {

// The activity's internal storage folder (Context.getFilesDir(), where the host's save and
// share look for my_image.png); "" where there is none.
std::string storageFolder() {
#ifdef __ANDROID__
    const char* dir = SDL_AndroidGetInternalStoragePath();
    return dir ? dir : "";
#else
    return "";
#endif
}

}  // namespace

// Creates the one application object, starts the game on the APK's assets and the activity's
// storage, and runs the frame loop until the activity finishes.
extern "C" JNIEXPORT int SDL_main(int /*argc*/, char* /*argv*/[]) {
    AppDelegate app;
    engine::log("Grillvane: application object created");
    android::StartOptions options;
    options.storageDir = storageFolder();
    std::unique_ptr<engine::Runtime> runtime = android::StartGame(options, app);
    if (!runtime) return 1;  // the player has been told
    return runtime->runLoop();
}
