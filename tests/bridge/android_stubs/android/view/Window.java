package android.view;

import standin.Device;

// In the platform an abstract class; here one window that records what it is told.
public class Window {
    private final View decor = new View();
    private final WindowManager.LayoutParams attributes = new WindowManager.LayoutParams();
    private final WindowInsetsController controller = new WindowInsetsController() {
        @Override
        public void hide(int types) { Device.record("hide bars 0x" + Integer.toHexString(types)); }

        @Override
        public void setSystemBarsBehavior(int behavior) { Device.record("bars behavior " + behavior); }
    };

    public View getDecorView() { return decor; }
    public WindowManager.LayoutParams getAttributes() { return attributes; }
    public void setAttributes(WindowManager.LayoutParams a) { Device.record("cutout mode " + a.layoutInDisplayCutoutMode); }
    public void setDecorFitsSystemWindows(boolean decorFitsSystemWindows) { Device.record("decor fits " + decorFitsSystemWindows); }
    public WindowInsetsController getInsetsController() { return controller; }
}
