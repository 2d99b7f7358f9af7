// The host class of the scale report: the vertical scale the running scene should take, for
// instance to leave room for a banner at the bottom. Implemented by the game's library, which
// takes it on any thread and keeps one that comes before the game has started.
package com.jni.NativeJNI;

import android.util.Log;

public class NativeJNI {
    public native void getScaleRatio(float ratio);

    // Reports `ratio`; false when the game's library is not loaded (SDL has said why).
    public static boolean report(float ratio) {
        try {
            new NativeJNI().getScaleRatio(ratio);
            return true;
        } catch (UnsatisfiedLinkError e) {
            Log.w("grillvane", "getScaleRatio: the game's library is not loaded");
            return false;
        }
    }
}
