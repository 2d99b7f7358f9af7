// The native methods the host calls, exported under their JNI names:
//   com.velmora.grillvane.AppActivity   native void nativeImageDownloaded(boolean ok)
//   com.jni.NativeJNI.NativeJNI         native void getScaleRatio(float ratio)
//   com.velmora.grillvane.AppActivity   native void nativeSafeAreaInsets(int left, int top, int right, int bottom)
//   com.velmora.grillvane.AppActivity   native void nativeAudioFocus(int focus)
// The host calls them on a thread of its choosing, at any moment of the game's life: on a
// phone the UI thread reports the scale at start-up, before the game's runtime exists, and
// again at exit, while it is torn down. Their work is handed to the engine thread of the
// runtime that is whole at that moment (ScaleView touches the running scene; the log and the
// message box belong to the engine). When there is none:
//   - a scale ratio is kept (the latest one) and applied when the game starts;
//   - a picture report is logged and dropped: the player who asked for it has left.
// A ratio that is not a positive, finite number would squash or flip the scene and end in the
// store; it is ignored with a log line. The safe-area insets and the audio focus belong to the
// engine (the view's mapping, the mixer); like the ratio, the latest one reported before the
// game was there is kept for its start.
#include "bridge/NativeMethods.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "engine/audio.h"
#include "engine/director.h"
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

// The insets reported while no game was there, as four 16-bit fields (left in the lowest);
// all ones: none.
constexpr std::uint64_t kNoInsets = ~std::uint64_t{0};
std::atomic<std::uint64_t> g_earlyInsets{kNoInsets};
constexpr int kNoFocus = -1;
std::atomic<int> g_earlyFocus{kNoFocus};

std::uint64_t packInsets(jint left, jint top, jint right, jint bottom) {
    auto field = [](jint v) { return std::uint64_t(std::clamp<jint>(v, 0, 0xfffe)); };
    return field(left) | field(top) << 16 | field(right) << 32 | field(bottom) << 48;
}

void applyInsets(std::uint64_t packed) {
    auto field = [packed](int i) { return float((packed >> (16 * i)) & 0xffff); };
    const engine::SafeAreaInsets insets{field(0), field(1), field(2), field(3)};
    engine::log("safe area insets: left %.0f, top %.0f, right %.0f, bottom %.0f", double(insets.left), double(insets.top),
                double(insets.right), double(insets.bottom));
    if (engine::GLView* view = engine::director().getOpenGLView()) view->setSafeAreaInsets(insets);
}

void applyFocus(int focus) {
    static constexpr engine::AudioFocus kFocus[] = {engine::AudioFocus::Full, engine::AudioFocus::Ducked, engine::AudioFocus::Lost};
    engine::audio().setFocus(kFocus[focus]);
}

void applyEarlyDeviceReports() {
    if (const std::uint64_t insets = g_earlyInsets.exchange(kNoInsets); insets != kNoInsets) applyInsets(insets);
    if (const int focus = g_earlyFocus.exchange(kNoFocus); focus != kNoFocus) applyFocus(focus);
}

}  // namespace

void ApplyEarlyScaleReport() { applyEarlyRatio(); }

void ApplyEarlyDeviceReports() { applyEarlyDeviceReports(); }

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

extern "C" JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeSafeAreaInsets(JNIEnv*, jobject, jint left, jint top,
                                                                                              jint right, jint bottom) {
    const std::uint64_t packed = packInsets(left, top, right, bottom);
    if (engine::Runtime::postFromHost([packed] { applyInsets(packed); })) return;
    g_earlyInsets.store(packed);  // kept for the start, as the scale ratio is
    engine::Runtime::postFromHost(applyEarlyDeviceReports);
}

extern "C" JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeAudioFocus(JNIEnv*, jobject, jint focus) {
    if (focus != kAudioFocusFull && focus != kAudioFocusDucked && focus != kAudioFocusLost) {
        engine::logFromHost("nativeAudioFocus: %d is no audio focus; ignored", int(focus));
        return;
    }
    const int f = focus;
    if (engine::Runtime::postFromHost([f] { applyFocus(f); })) return;
    g_earlyFocus.store(f);
    engine::Runtime::postFromHost(applyEarlyDeviceReports);
}
