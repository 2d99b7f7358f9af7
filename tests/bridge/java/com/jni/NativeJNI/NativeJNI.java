// The host class of the scale report, implemented by the game's library.
package com.jni.NativeJNI;

public class NativeJNI {
    public native void getScaleRatio(float ratio);
}
