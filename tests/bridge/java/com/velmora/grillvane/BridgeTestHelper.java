// Calls the game's native methods the way a host does: on the calling thread, or on a new
// Java thread that is not the engine's.
package com.velmora.grillvane;

import com.jni.NativeJNI.NativeJNI;

public class BridgeTestHelper {
    public static void reportImage(boolean ok) { new AppActivity().nativeImageDownloaded(ok); }

    public static void reportScaleFromNewThread(float ratio) throws InterruptedException {
        Thread t = new Thread(() -> new NativeJNI().getScaleRatio(ratio), "host-scale-report");
        t.start();
        t.join();
    }
}
