package android.os;

import standin.Device;

// A handler of the UI thread's looper: a post runs after the work the UI thread is doing now
// (an activity's start, a lifecycle call), in the order posted, as on a phone.
public class Handler {
    public Handler() {}
    public Handler(Looper looper) {}
    public final boolean post(Runnable r) {
        Device.post(r);
        return true;
    }
    public final boolean postDelayed(Runnable r, long delayMillis) { throw new RuntimeException("Stub!"); }
}
