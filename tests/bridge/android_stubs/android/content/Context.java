package android.content;

import java.io.File;

import standin.Device;

public abstract class Context {
    public static final int MODE_PRIVATE = 0;
    public static final String AUDIO_SERVICE = "audio";

    private final ContentResolver resolver = new ContentResolver() {};
    private final android.media.AudioManager audio = new android.media.AudioManager();

    public File getFilesDir() { return Device.filesDir(); }
    public ContentResolver getContentResolver() { return resolver; }
    public String getPackageName() { return "com.velmora.grillvane"; }
    public SharedPreferences getSharedPreferences(String name, int mode) { throw new RuntimeException("Stub!"); }
    public Object getSystemService(String name) { return AUDIO_SERVICE.equals(name) ? audio : null; }

    // Opens a link by its scheme when an app on the stand-in phone takes it.
    public void startActivity(Intent intent) {
        android.net.Uri data = intent.getData();
        String scheme = data == null ? "" : data.getScheme();
        if (!Device.opens(scheme)) {
            Device.record("no app for " + data);
            throw new ActivityNotFoundException("No Activity found to handle " + intent);
        }
        Device.record("view " + data);
    }
}
