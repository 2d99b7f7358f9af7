// Screen analytics. The app sends nothing anywhere: each screen view is logged.
package com.velmora.grillvane.plugins;

import android.util.Log;

public class Analytics {
    public static void logScreen(String name) { Log.i("grillvane", "Analytics.logScreen " + name); }
    public static void dispatchHits() { Log.i("grillvane", "Analytics.dispatchHits: nothing queued"); }
}
