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
}

// On the engine thread, once the game has launched: applies the scale ratio the host reported
// while no game was running (nothing when there is none).
void ApplyEarlyScaleReport();

// On the engine thread: tells the player whether the picture reached the gallery (the message
// of nativeImageDownloaded; the creator's save shows the failure itself when the picture could
// not even be written).
void ShowImageDownloaded(bool saved);
