package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;
import android.view.ViewGroup;

// The members of SDL 2.32's SDLActivity that the host overrides or reads. Its onCreate makes
// the layout that holds the game's surface (mLayout) once the libraries are loaded.
public class SDLActivity extends Activity {
    protected static ViewGroup mLayout;

    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        mLayout = new ViewGroup();
    }

    @Override
    protected void onResume() { super.onResume(); }
    @Override
    protected void onPause() { super.onPause(); }
    @Override
    protected void onDestroy() { super.onDestroy(); }
    @Override
    public void onWindowFocusChanged(boolean hasFocus) { super.onWindowFocusChanged(hasFocus); }
}
