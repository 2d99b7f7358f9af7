// A host class whose method throws, to show the exception does not stay pending.
package com.velmora.grillvane;

public class ThrowingActivity {
    public static void hideBannerAd() { throw new IllegalStateException("no banner here"); }
}
