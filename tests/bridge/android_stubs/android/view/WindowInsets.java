package android.view;

import android.graphics.Insets;

// Stand-in insets: the bars' places (hidden or not), the stable insets of older versions and a
// cutout, as a test gives them.
public final class WindowInsets {
    private final Insets bars;
    private final DisplayCutout cutout;

    public WindowInsets(Insets bars, DisplayCutout cutout) {
        this.bars = bars;
        this.cutout = cutout;
    }

    public static final class Type {
        public static int statusBars() { return 1; }
        public static int navigationBars() { return 2; }
        public static int systemBars() { return statusBars() | navigationBars() | 4; }
        public static int displayCutout() { return 128; }
    }

    public Insets getInsetsIgnoringVisibility(int typeMask) {
        Insets taken = (typeMask & Type.systemBars()) != 0 ? bars : Insets.NONE;
        if ((typeMask & Type.displayCutout()) != 0 && cutout != null)
            taken = Insets.max(taken, Insets.of(cutout.getSafeInsetLeft(), cutout.getSafeInsetTop(),
                    cutout.getSafeInsetRight(), cutout.getSafeInsetBottom()));
        return taken;
    }

    public int getStableInsetLeft() { return bars.left; }
    public int getStableInsetTop() { return bars.top; }
    public int getStableInsetRight() { return bars.right; }
    public int getStableInsetBottom() { return bars.bottom; }
    public DisplayCutout getDisplayCutout() { return cutout; }
}
