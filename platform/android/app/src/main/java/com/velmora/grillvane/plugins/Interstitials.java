// The interstitial-ad service. The app ships no ad SDK, so no ad is ever shown and no ad event
// reaches the game's listener; the game only tells whether it listens.
package com.velmora.grillvane.plugins;

import android.util.Log;

public class Interstitials {
    private static volatile boolean listening;

    public static void setListener(boolean registered) {
        listening = registered;
        Log.i("grillvane", "Interstitials.setListener " + registered + ": no ads in this build");
    }

    public static boolean hasListener() { return listening; }
}
