package android.content;

import java.io.File;

import standin.Device;

public abstract class Context {
    public static final int MODE_PRIVATE = 0;
    public static final String AUDIO_SERVICE = "audio";

    private final ContentResolver resolver = new ContentResolver() {};
    private final android.media.AudioManager audio = new android.media.AudioManager();
    private final android.content.res.Resources resources = new android.content.res.Resources();

    public File getFilesDir() { return Device.filesDir(); }
    public File getCacheDir() { return Device.cacheDir(); }
    public android.content.res.Resources getResources() { return resources; }
    public ContentResolver getContentResolver() { return resolver; }
    public String getPackageName() { return "com.velmora.grillvane"; }
    public SharedPreferences getSharedPreferences(String name, int mode) { throw new RuntimeException("Stub!"); }
    public Object getSystemService(String name) { return AUDIO_SERVICE.equals(name) ? audio : null; }

    // Opens a link by its scheme when an app on the stand-in phone takes it; a chooser of a
    // share is shown (and what it would hand out recorded).
    public void startActivity(Intent intent) {
        if (Intent.ACTION_CHOOSER.equals(intent.getAction())) {
            Intent send = intent.getParcelableExtra(Intent.EXTRA_INTENT, Intent.class);
            android.net.Uri stream = send.getParcelableExtra(Intent.EXTRA_STREAM, android.net.Uri.class);
            Device.record("share " + send.getType() + " " + stream
                    + ((send.getFlags() & Intent.FLAG_GRANT_READ_URI_PERMISSION) != 0 ? " read granted" : ""));
            return;
        }
        android.net.Uri data = intent.getData();
        String scheme = data == null ? "" : data.getScheme();
        if (!Device.opens(scheme)) {
            Device.record("no app for " + data);
            throw new ActivityNotFoundException("No Activity found to handle " + intent);
        }
        Device.record("view " + data);
    }
}
