package org.libsdl.app;

import android.app.Activity;
import android.os.Build;
import android.os.Bundle;
import android.os.Handler;
import android.view.View;
import android.view.ViewGroup;
import android.view.Window;
import android.view.WindowManager;

import standin.Device;

// The members of SDL 2.32's SDLActivity that the host overrides or reads, doing what SDL's do
// to the window and to the game's thread. Its onCreate makes the layout that holds the game's
// surface (mLayout) once the libraries are loaded, then posts its window style (not full
// screen) to the UI thread, which runs it after the activity's start. Its game thread (and so
// its sound) pauses in onPause and on a lost window focus before Android 7, in onStop from
// Android 7 on (a window in split screen keeps running), and resumes on the way back.
public class SDLActivity extends Activity {
    protected static ViewGroup mLayout;
    protected static boolean mFullscreenModeActive;
    private static SDLActivity mSingleton;
    private final Handler commandHandler = new Handler();

    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }

    private static boolean hasMultiWindow() { return Build.VERSION.SDK_INT >= 24; }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        mSingleton = this;
        mLayout = new ViewGroup();
        setWindowStyle(false);
    }

    @Override
    protected void onStart() {
        super.onStart();
        if (hasMultiWindow()) Device.sdlPaused(false);
    }

    @Override
    protected void onResume() {
        super.onResume();
        if (!hasMultiWindow()) Device.sdlPaused(false);
    }

    @Override
    protected void onPause() {
        super.onPause();
        if (!hasMultiWindow()) Device.sdlPaused(true);
    }

    @Override
    protected void onStop() {
        super.onStop();
        if (hasMultiWindow()) Device.sdlPaused(true);
    }

    @Override
    protected void onDestroy() { super.onDestroy(); }

    @Override
    public void onConfigurationChanged(android.content.res.Configuration newConfig) { super.onConfigurationChanged(newConfig); }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) Device.sdlPaused(false);
        else if (!hasMultiWindow()) Device.sdlPaused(true);
    }

    // Called by SDL's game thread (and by onCreate); the style is set on the UI thread later.
    public static void setWindowStyle(boolean fullscreen) {
        final SDLActivity activity = mSingleton;
        activity.commandHandler.post(() -> activity.applyWindowStyle(fullscreen));
    }

    @SuppressWarnings("deprecation")
    private void applyWindowStyle(boolean fullscreen) {
        Window window = getWindow();
        if (fullscreen) {
            window.getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_FULLSCREEN
                    | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION | View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
                    | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.INVISIBLE);
            window.addFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN);
            window.clearFlags(WindowManager.LayoutParams.FLAG_FORCE_NOT_FULLSCREEN);
            mFullscreenModeActive = true;
        } else {
            window.getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_VISIBLE);
            window.addFlags(WindowManager.LayoutParams.FLAG_FORCE_NOT_FULLSCREEN);
            window.clearFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN);
            mFullscreenModeActive = false;
        }
        if (Build.VERSION.SDK_INT >= 28) {
            window.getAttributes().layoutInDisplayCutoutMode = WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
        }
    }
}
