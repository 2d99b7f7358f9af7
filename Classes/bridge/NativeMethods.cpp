// The native methods the host calls, exported under their JNI names:
//   com.velmora.grillvane.AppActivity   native void nativeImageDownloaded(boolean ok)
//   com.jni.NativeJNI.NativeJNI         native void getScaleRatio(float ratio)
//   com.velmora.grillvane.AppActivity   native void nativeSafeAreaInsets(int left, int top, int right, int bottom)
//   com.velmora.grillvane.AppActivity   native void nativeAudioFocus(int focus)
//   com.velmora.grillvane.AppActivity   native void nativeHardwareKeyboard(boolean attached)
// The host calls them on a thread of its choosing, at any moment of the game's life: on a
// phone the UI thread reports the scale at start-up, before the game's runtime exists, and
// again at exit, while it is torn down. Their work is handed to the engine thread of the
// runtime that is whole at that moment (ScaleView touches the running scene; the log and the
// message box belong to the engine). When there is none:
//   - a scale ratio is kept (the latest one) and applied when the game starts;
//   - a picture report is logged and dropped: the player who asked for it has left.
// Scale reports that come faster than the frames are taken together: the latest one waiting is
// the one applied, and one task at a time is waiting for it on the engine thread. A ratio outside
// kSmallestScale..kLargestScale (NaN, infinities, zero, negative, absurdly small or large) would
// squash, flip or blow up the scene (and its drawing) and end in the store; it is ignored with a
// log line. The safe-area insets and the audio focus belong to the engine (the view's mapping,
// the mixer); like the ratio, the latest one reported before the game was there is kept for its
// start. So is the keyboard (the runtime's), which stays what was last reported for every later
// start too: it is the phone's state, not a passing event.
#include "bridge/NativeMethods.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace {

constexpr float kNoRatio = std::numeric_limits<float>::quiet_NaN();
constexpr float kSmallestScale = 0.05f;
constexpr float kLargestScale = 20.0f;

// The latest ratio reported and not yet applied (never a rejected value, so NaN is free to mean
// "none"), and whether a task to apply it is on its way to the engine thread.
std::atomic<float> g_pendingRatio{kNoRatio};
std::atomic<bool> g_applyPosted{false};

void applyScaleRatio(float ratio) {
    scaleRatio = ratio;
    engine::log("%f View Scale", scaleRatio);
    NativeInterface::ScaleView();
}

void applyPendingRatio() {
    const float ratio = g_pendingRatio.exchange(kNoRatio);
    if (!std::isnan(ratio)) applyScaleRatio(ratio);
}

// Hands the pending ratio to the engine thread, unless a task for it is on its way already.
void postPendingRatio() {
    if (g_applyPosted.exchange(true)) return;
    // Whether the task runs or goes with a runtime torn down before it could, the next report
    // may post again.
    std::shared_ptr<void> onItsWay(nullptr, [](void*) { g_applyPosted.store(false); });
    const bool handed = engine::Runtime::postFromHost([onItsWay] {
        g_applyPosted.store(false);
        applyPendingRatio();
    });
    if (!handed) g_applyPosted.store(false);  // no game to take it: kept for the start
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

// The latest keyboard report, and whether one came while no game could take it.
std::atomic<bool> g_keyboard{false};
std::atomic<bool> g_keyboardWaiting{false};

void applyKeyboard(bool attached) {
    engine::log("keyboard %s", attached ? "attached" : "none");
    engine::Runtime::current().setKeyboardAttached(attached);
}

void applyEarlyDeviceReports() {
    if (const std::uint64_t insets = g_earlyInsets.exchange(kNoInsets); insets != kNoInsets) applyInsets(insets);
    if (const int focus = g_earlyFocus.exchange(kNoFocus); focus != kNoFocus) applyFocus(focus);
    if (g_keyboardWaiting.exchange(false)) applyKeyboard(g_keyboard.load());
}

}  // namespace

void ApplyEarlyScaleReport() { applyPendingRatio(); }

bool ReportedKeyboardAttached() { return g_keyboard.load(); }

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
    const bool handed = engine::Runtime::postFromHost(
        [saved] {
            engine::log("nativeImageDownloaded : flag : %d", saved ? 1 : 0);
            ShowImageDownloaded(saved);
        },
        /*report=*/true);
    if (!handed) engine::logFromHost("nativeImageDownloaded : flag : %d; no game is running, the report is dropped", saved ? 1 : 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(JNIEnv*, jobject, jfloat ratio) {
    const float reported = ratio;
    if (!(reported >= kSmallestScale && reported <= kLargestScale)) {  // NaN fails both
        engine::logFromHost("getScaleRatio: %g is not a scale from %g to %g; ignored", double(reported),
                            double(kSmallestScale), double(kLargestScale));
        return;
    }
    // Kept first: a game that has no task for it takes it when it starts (ApplyEarlyScaleReport).
    g_pendingRatio.store(reported);
    postPendingRatio();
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

extern "C" JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard(JNIEnv*, jobject,
                                                                                                 jboolean attached) {
    const bool a = attached != JNI_FALSE;
    g_keyboard.store(a);  // the keyboard every later start begins with
    if (engine::Runtime::postFromHost([a] { applyKeyboard(a); })) return;
    g_keyboardWaiting.store(true);  // a game being made now takes it once it has launched
    engine::Runtime::postFromHost(applyEarlyDeviceReports);
}
