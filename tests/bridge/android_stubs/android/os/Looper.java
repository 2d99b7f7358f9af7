package android.os;

// The stand-in phone has one looper, the UI thread's: what is posted to it waits in
// standin.Device's queue until the driver lets the UI thread run it.
public final class Looper {
    private static final Looper MAIN = new Looper();

    private Looper() {}

    public static Looper getMainLooper() { return MAIN; }
}
