package android.view;

import android.os.Build;

import standin.Device;

// In the platform an abstract class; here one window that records what it is told and keeps
// whether each system bar shows, as the phone would: from Android 11 on the latest word about
// a bar wins (the insets controller's, the old visibility flags' or the full-screen flag's);
// before, the status bar hides under the visibility flag or the full-screen flag unless the
// window forces it, and the navigation bar under its visibility flag.
public class Window {
    private final WindowManager.LayoutParams attributes = new WindowManager.LayoutParams();
    private boolean statusHidden;      // the latest word about the status bar (visibility flags on older versions)
    private boolean navigationHidden;
    private final View decor = new View() {
        @Override
        @SuppressWarnings("deprecation")
        public void setSystemUiVisibility(int visibility) {
            super.setSystemUiVisibility(visibility);
            statusHidden = (visibility & SYSTEM_UI_FLAG_FULLSCREEN) != 0;
            navigationHidden = (visibility & SYSTEM_UI_FLAG_HIDE_NAVIGATION) != 0;
            tellBars();
        }
    };
    private final WindowInsetsController controller = new WindowInsetsController() {
        @Override
        public void hide(int types) {
            Device.record("hide bars 0x" + Integer.toHexString(types));
            if ((types & WindowInsets.Type.statusBars()) != 0) statusHidden = true;
            if ((types & WindowInsets.Type.navigationBars()) != 0) navigationHidden = true;
            tellBars();
        }

        @Override
        public void setSystemBarsBehavior(int behavior) { Device.record("bars behavior " + behavior); }
    };

    public Window() { tellBars(); }

    public View getDecorView() { return decor; }
    public WindowManager.LayoutParams getAttributes() { return attributes; }
    public void setAttributes(WindowManager.LayoutParams a) { Device.record("cutout mode " + a.layoutInDisplayCutoutMode); }
    public void setDecorFitsSystemWindows(boolean decorFitsSystemWindows) { Device.record("decor fits " + decorFitsSystemWindows); }
    public WindowInsetsController getInsetsController() { return controller; }

    public void addFlags(int flags) {
        Device.record("add flags 0x" + Integer.toHexString(flags));
        attributes.flags |= flags;
        if ((flags & WindowManager.LayoutParams.FLAG_FULLSCREEN) != 0 && Build.VERSION.SDK_INT >= 30) statusHidden = true;
        tellBars();
    }

    public void clearFlags(int flags) {
        Device.record("clear flags 0x" + Integer.toHexString(flags));
        attributes.flags &= ~flags;
        if ((flags & WindowManager.LayoutParams.FLAG_FULLSCREEN) != 0 && Build.VERSION.SDK_INT >= 30) statusHidden = false;
        tellBars();
    }

    private void tellBars() {
        boolean status;
        if (Build.VERSION.SDK_INT >= 30) {
            status = !statusHidden;
        } else {
            boolean forced = (attributes.flags & WindowManager.LayoutParams.FLAG_FORCE_NOT_FULLSCREEN) != 0;
            boolean full = (attributes.flags & WindowManager.LayoutParams.FLAG_FULLSCREEN) != 0;
            status = forced || !(statusHidden || full);
        }
        Device.bars(status, !navigationHidden);
    }
}
