// A stand-in for the analytics plug-in: records what it is told. (There is no stand-in for the
// interstitial plug-in: a missing plug-in class is skipped.)
package com.velmora.grillvane.plugins;

import com.velmora.grillvane.AppActivity;

public class Analytics {
    public static void logScreen(String name) { AppActivity.record("Analytics.logScreen", "String", name); }
    public static void dispatchHits() { AppActivity.record("Analytics.dispatchHits", "", ""); }
}
