// The native methods the host calls (definitions and threading in NativeMethods.cpp). Declared
// here for the hosts that call them directly in-process (the desktop host activity) and for
// registering them with a JVM.
#pragma once

#include "engine/jni.h"

extern "C" {
// com.velmora.grillvane.AppActivity.nativeImageDownloaded(boolean): the picture was saved (or not).
JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(JNIEnv*, jobject, jboolean ok);
// com.jni.NativeJNI.NativeJNI.getScaleRatio(float): the vertical scale for the running scene.
JNIEXPORT void JNICALL Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(JNIEnv*, jobject, jfloat ratio);
// com.velmora.grillvane.AppActivity.nativeSafeAreaInsets(int, int, int, int): the window pixels
// along each edge (left, top, right, bottom) that a cutout or the system bars take.
JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeSafeAreaInsets(JNIEnv*, jobject, jint left, jint top,
                                                                                   jint right, jint bottom);
// com.velmora.grillvane.AppActivity.nativeAudioFocus(int): the system's audio focus, as
// kAudioFocusFull, kAudioFocusDucked or kAudioFocusLost (AppActivity's AUDIO_FOCUS_* values).
JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeAudioFocus(JNIEnv*, jobject, jint focus);
// com.velmora.grillvane.AppActivity.nativeHardwareKeyboard(boolean): a keyboard to type on is
// attached (a tablet's, a Bluetooth one), or none is any more.
JNIEXPORT void JNICALL Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard(JNIEnv*, jobject, jboolean attached);
}

// Whether the host's latest report says a keyboard is attached (false before any): the game's
// start takes it as the keyboard it starts with.
bool ReportedKeyboardAttached();

inline constexpr int kAudioFocusFull = 0;    // play as the game set it
inline constexpr int kAudioFocusDucked = 1;  // quieter, under another app's short sound
inline constexpr int kAudioFocusLost = 2;    // silent: a call, or another app's music

// On the engine thread, once the game has launched: applies the safe-area insets, the audio
// focus and the keyboard the host reported while no game was running (nothing for what it did
// not report).
void ApplyEarlyDeviceReports();

// On the engine thread, once the game has launched: applies the scale ratio the host reported
// while no game was running (nothing when there is none).
void ApplyEarlyScaleReport();

// On the engine thread: tells the player whether the picture reached the gallery (the message
// of nativeImageDownloaded; the creator's save shows the failure itself when the picture could
// not even be written).
void ShowImageDownloaded(bool saved);
