package android.content.res;

// The device's configuration as the stand-in phone has it: here only its keyboard.
public final class Configuration {
    public static final int KEYBOARD_NOKEYS = 1;
    public static final int KEYBOARD_QWERTY = 2;
    public static final int KEYBOARD_12KEY = 3;
    public static final int HARDKEYBOARDHIDDEN_NO = 1;
    public static final int HARDKEYBOARDHIDDEN_YES = 2;

    public int keyboard = KEYBOARD_NOKEYS;
    public int hardKeyboardHidden = HARDKEYBOARDHIDDEN_YES;
}
