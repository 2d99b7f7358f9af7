// libgrillvane.so — the library the Android host activity loads. It exports JNI_OnLoad (here),
// the two native methods of the host (Classes/bridge/NativeMethods.cpp, linked in whole) and
// the entry point the engine's Android activity calls once the library is loaded.
//
// Java side: com.velmora.grillvane.AppActivity (static host methods, nativeImageDownloaded)
// and com.jni.NativeJNI.NativeJNI (getScaleRatio).
#include <memory>

#include "app/AppDelegate.h"
#include "engine/host.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/runtime.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::jni::setJavaVM(vm);  // on the loading thread, whose class loader knows the app's classes
    return JNI_VERSION_1_6;
}

// The engine's Android activity runs this on its game thread (the SDL activity looks the
// symbol up in the main library). It creates the one application object, hands the host
// calls to the JavaVM and runs the frame loop until the activity finishes. The services
// plug-ins are not wired on Android yet, so their calls do nothing.
extern "C" JNIEXPORT int SDL_main(int /*argc*/, char* /*argv*/[]) {
    engine::RuntimeOptions options;
    options.window = true;
    options.windowTitle = "Grillvane";
    engine::Runtime runtime(options);
    engine::host().setEndpoint(std::make_shared<engine::jni::JniHostEndpoint>());

    AppDelegate app;
    engine::log("Grillvane: application object created");
    if (!runtime.launch(app)) return 1;
    return runtime.runLoop();
}
