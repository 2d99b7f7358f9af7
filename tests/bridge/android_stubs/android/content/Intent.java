package android.content;

import android.net.Uri;
import android.os.Parcelable;

public class Intent implements Parcelable {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 1;

    private final String action;
    private final Uri data;
    private String type;
    private final java.util.Map<String, Parcelable> extras = new java.util.HashMap<>();
    private int flags;

    public Intent(String action) { this(action, null); }
    public Intent(String action, Uri uri) {
        this.action = action;
        this.data = uri;
    }
    public String getAction() { return action; }
    public Uri getData() { return data; }
    public String getType() { return type; }
    public int getFlags() { return flags; }
    public Intent setType(String type) {
        this.type = type;
        return this;
    }
    public Intent putExtra(String name, Parcelable value) {
        extras.put(name, value);
        return this;
    }
    public <T extends Parcelable> T getParcelableExtra(String name, Class<T> clazz) {
        Parcelable value = extras.get(name);
        return clazz.isInstance(value) ? clazz.cast(value) : null;
    }
    public Intent addFlags(int flags) {
        this.flags |= flags;
        return this;
    }
    public static Intent createChooser(Intent target, CharSequence title) {
        return new Intent(ACTION_CHOOSER).putExtra(EXTRA_INTENT, target);
    }
    @Override
    public String toString() { return "Intent { act=" + action + " dat=" + data + " }"; }
}
