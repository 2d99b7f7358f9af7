// The two native methods the host calls, exported under their JNI names:
//   com.velmora.grillvane.AppActivity   native void nativeImageDownloaded(boolean ok)
//   com.jni.NativeJNI.NativeJNI         native void getScaleRatio(float ratio)
// The host calls them on a thread of its choosing, at any moment of the game's life: on a
// phone the UI thread reports the scale at start-up, before the game's runtime exists, and
// again at exit, while it is torn down. Their work is handed to the engine thread of the
// runtime that is whole at that moment (ScaleView touches the running scene; the log and the
// message box belong to the engine). When there is none:
//   - a scale ratio is kept (the latest one) and applied when the game starts;
//   - a picture report is logged and dropped: the player who asked for it has left.
// A ratio that is not a positive, finite number would squash or flip the scene and end in the
// store; it is ignored with a log line.
#include "bridge/NativeMethods.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace {

constexpr float kNoRatio = std::numeric_limits<float>::quiet_NaN();
// A ratio reported while no game was there to take it (never a rejected value, so NaN is free
// to mean "none").
std::atomic<float> g_earlyRatio{kNoRatio};

void applyScaleRatio(float ratio) {
    scaleRatio = ratio;
    engine::log("%f View Scale", scaleRatio);
    NativeInterface::ScaleView();
}

void applyEarlyRatio() {
    const float ratio = g_earlyRatio.exchange(kNoRatio);
    if (!std::isnan(ratio)) applyScaleRatio(ratio);
}

}  // namespace

void ApplyEarlyScaleReport() { applyEarlyRatio(); }

void ShowImageDownloaded(bool saved) {
    if (saved)
        engine::messageBox("Image Downloaded...", "Image has been downloaded to Gallery...");
    else
        engine::messageBox("", "There is some problem in downloading the Image. Please try after some time.");
}

extern "C" JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(JNIEnv*, jobject,
                                                                                                jboolean ok) {
    const bool saved = ok != JNI_FALSE;
    const bool handed = engine::Runtime::postFromHost([saved] {
        engine::log("nativeImageDownloaded : flag : %d", saved ? 1 : 0);
        ShowImageDownloaded(saved);
    });
    if (!handed) engine::logFromHost("nativeImageDownloaded : flag : %d; no game is running, the report is dropped", saved ? 1 : 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(JNIEnv*, jobject, jfloat ratio) {
    const float reported = ratio;
    if (!std::isfinite(reported) || reported <= 0.0f) {
        engine::logFromHost("getScaleRatio: %f is not a positive finite scale; ignored", double(reported));
        return;
    }
    if (engine::Runtime::postFromHost([reported] { applyScaleRatio(reported); })) return;
    // No game to take it: keep it for the start. The runtime may have become whole since the
    // attempt above, after its start took the kept value; then it takes this one on its thread.
    g_earlyRatio.store(reported);
    engine::Runtime::postFromHost(applyEarlyRatio);
}
