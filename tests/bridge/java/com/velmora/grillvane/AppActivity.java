// A stand-in for the host activity: every static method the game calls, each recording its
// name, the Java type of its parameter and the value it received.
package com.velmora.grillvane;

import java.util.ArrayList;
import java.util.List;

public class AppActivity {
    private static final List<String> calls = new ArrayList<>();

    // Also used by the plug-in stand-ins, so that one list shows the order of every call.
    public static synchronized void record(String method, String type, String value) {
        calls.add(method + "(" + type + ")" + value);
    }

    // Everything recorded since the last take, in order.
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void moveBannerAdAtTop() { record("moveBannerAdAtTop", "", ""); }
    public static void moveBannerAdAtBottom() { record("moveBannerAdAtBottom", "", ""); }
    public static void hideBannerAd() { record("hideBannerAd", "", ""); }
    public static void loadAdmobFullScreen() { record("loadAdmobFullScreen", "", ""); }
    public static void loadAdmobRewarded() { record("loadAdmobRewarded", "", ""); }
    public static void LoadHouseAd() { record("LoadHouseAd", "", ""); }
    public static void DontAllowFullScreen() { record("DontAllowFullScreen", "", ""); }
    public static void AllowFullScreen() { record("AllowFullScreen", "", ""); }
    public static void OpenURL(String url) { record("OpenURL", "String", url); }
    public static void saveImageToLibrary() { record("saveImageToLibrary", "", ""); }
    public static void OpenShareActivityWithScore(long score) { record("OpenShareActivityWithScore", "long", Long.toString(score)); }
    public static void ShowLoadingScreen(String text) { record("ShowLoadingScreen", "String", text); }
    public static void DismissLoadingScreen() { record("DismissLoadingScreen", "", ""); }
    public static void sendToBackground() { record("sendToBackground", "", ""); }

    // The picture-saved report, implemented by the game's library.
    public native void nativeImageDownloaded(boolean ok);
}
