package android.view;

public interface WindowManager {
    class LayoutParams {
        public static final int FLAG_FULLSCREEN = 0x400;
        public static final int FLAG_FORCE_NOT_FULLSCREEN = 0x800;
        public static final int LAYOUT_IN_DISPLAY_CUTOUT_MODE_DEFAULT = 0;
        public static final int LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES = 1;
        public static final int LAYOUT_IN_DISPLAY_CUTOUT_MODE_ALWAYS = 3;
        public int flags;
        public int layoutInDisplayCutoutMode;
    }
}
