// The two native methods the host calls, exported under their JNI names:
//   com.velmora.grillvane.AppActivity   native void nativeImageDownloaded(boolean ok)
//   com.jni.NativeJNI.NativeJNI         native void getScaleRatio(float ratio)
// The host calls them on a thread of its choosing. Their work is posted to the engine thread:
// ScaleView touches the running scene, and the log and the message box belong to the engine.
// Without a runtime there is nothing to report to, and they do nothing.
#include "bridge/NativeMethods.h"

#include <functional>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace {

void onEngineThread(std::function<void()> work) {
    if (engine::Runtime::exists()) engine::Runtime::current().post(std::move(work));
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(JNIEnv*, jobject,
                                                                                                jboolean ok) {
    const bool saved = ok != JNI_FALSE;
    onEngineThread([saved] {
        engine::log("nativeImageDownloaded : flag : %d", saved ? 1 : 0);
        if (saved)
            engine::messageBox("Image Downloaded...", "Image has been downloaded to Gallery...");
        else
            engine::messageBox("", "There is some problem in downloading the Image. Please try after some time.");
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(JNIEnv*, jobject, jfloat ratio) {
    const float reported = ratio;
    onEngineThread([reported] {
        scaleRatio = reported;
        engine::log("%f View Scale", scaleRatio);
        NativeInterface::ScaleView();
    });
}
