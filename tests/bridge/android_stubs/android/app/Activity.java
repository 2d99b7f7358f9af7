package android.app;

import android.content.Context;
import android.os.Bundle;
import android.view.Window;

// The stand-in activity: its lifecycle does nothing of its own, its window is a stand-in, and
// the UI thread is the calling thread.
public class Activity extends Context {
    private final Window window = new Window();

    protected void onCreate(Bundle savedInstanceState) {}
    protected void onStart() {}
    protected void onResume() {}
    protected void onPause() {}
    protected void onStop() {}
    protected void onDestroy() {}
    public void onWindowFocusChanged(boolean hasFocus) {}
    public void onConfigurationChanged(android.content.res.Configuration newConfig) {}
    public Window getWindow() { return window; }
    public final void runOnUiThread(Runnable action) { action.run(); }
    public boolean isFinishing() { return false; }
    public boolean moveTaskToBack(boolean nonRoot) {
        standin.Device.record("move task to back" + (nonRoot ? "" : " (root only)"));
        return true;
    }
}
