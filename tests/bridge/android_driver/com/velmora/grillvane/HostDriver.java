// Plays the phone's side for the tests of the app's real Java host (platform/android): starts
// AppActivity on the stand-in phone (standin.Device) as Android would, then hands it what the
// system hands a running activity (insets, audio focus changes, a window focus, a pause) and
// calls its static host methods as the game does. Every method returns at once, except the
// gallery save, which waits for its worker thread.
package com.velmora.grillvane;

import android.content.res.Configuration;
import android.graphics.Insets;
import android.media.AudioManager;
import android.os.Build;
import android.view.DisplayCutout;
import android.view.WindowInsets;

import java.io.File;
import java.util.ArrayList;
import java.util.List;

import androidx.core.content.FileProvider;

import org.libsdl.app.SDLActivity;

import standin.Device;

public final class HostDriver extends SDLActivity {
    private static AppActivity activity;

    private HostDriver() {}

    // A fresh phone running `sdk`, whose audio manager answers focus requests with
    // `focusAnswer` (an AUDIOFOCUS_REQUEST_* value), with no keyboard, and the activity created,
    // started and resumed on it.
    public static void start(String filesDir, int sdk, int focusAnswer) {
        startWithKeyboard(filesDir, sdk, focusAnswer, Configuration.KEYBOARD_NOKEYS, false);
    }

    // The same, on a phone with a keyboard attached from the start (`kind` a Configuration.KEYBOARD_*
    // value, `exposed` whether it is there to type on).
    public static void startWithKeyboard(String filesDir, int sdk, int focusAnswer, int kind, boolean exposed) {
        if (activity != null) stop();
        Device.reset(new File(filesDir));
        Device.keyboard(kind, exposed);
        Build.VERSION.SDK_INT = sdk;
        AudioManager.answerRequestsWith(focusAnswer);
        activity = new AppActivity();
        activity.onCreate(null);
        callLifecycle("onStart");
        activity.onResume();
        Device.runUiQueue();  // what the start posted to the UI thread runs after it
    }

    // A keyboard attached or taken away while the game runs: the new configuration handed to
    // the activity, which takes keyboard changes itself (configChanges).
    public static void keyboard(int kind, boolean exposed) {
        activity.onConfigurationChanged(Device.keyboard(kind, exposed));
        Device.runUiQueue();
    }

    // A change of configuration that leaves the keyboard as it is (the phone turned).
    public static void configurationChanged() {
        activity.onConfigurationChanged(Device.configuration());
        Device.runUiQueue();
    }

    public static void stop() {
        if (activity == null) return;
        activity.onPause();
        callLifecycle("onStop");
        activity.onDestroy();
        activity = null;
    }

    public static String[] takeCalls() { return Device.takeCalls(); }

    public static int pendingGalleryRows() { return Device.pendingRows(); }

    // --- the gallery save ---

    // From now on the media store's `step` throws a new `exceptionClass` (with a message).
    public static void failGallery(String step, String exceptionClass) throws ReflectiveOperationException {
        Throwable failure = (Throwable) Class.forName(exceptionClass).getConstructor(String.class)
                .newInstance("the media store failed at " + step);
        Device.fail(step, failure);
    }

    public static void galleryAnswersNothing(String step) { Device.answerNothing(step); }

    // The game's saveImageToLibrary(), then the wait for the worker it starts.
    public static void saveImageAndWait() throws InterruptedException {
        List<Thread> before = workers();
        AppActivity.saveImageToLibrary();
        for (Thread t : workers()) {
            if (!before.contains(t)) t.join(10_000);
        }
    }

    private static List<Thread> workers() {
        List<Thread> out = new ArrayList<>();
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals("grillvane-gallery")) out.add(t);
        }
        return out;
    }

    // --- the share ---

    // The FileProvider's paths from now on: the app's own res/xml/file_paths.xml.
    public static void useFilePaths(String xml) { Device.useFilePaths(new File(xml)); }

    public static void share(long score) { AppActivity.OpenShareActivityWithScore(score); }

    // The address the app's FileProvider gives `path`, or why it refuses it.
    public static String addressFor(String path) {
        try {
            return FileProvider.getUriForFile(activity, activity.getPackageName() + ".fileprovider", new File(path)).toString();
        } catch (IllegalArgumentException e) {
            return "refused";
        }
    }

    // --- links ---

    public static void noAppOpens(String scheme) { Device.noAppOpens(scheme); }

    public static void openUrl(String url) { AppActivity.OpenURL(url); }

    public static void sendToBackground() { AppActivity.sendToBackground(); }

    // --- the window ---

    // The insets the system hands SDL's layout: the bars' places (hidden or not, the stable
    // insets before Android 11) and a cutout's safe insets (none when all are 0).
    public static void applyInsets(int barsLeft, int barsTop, int barsRight, int barsBottom, int cutLeft, int cutTop,
                                   int cutRight, int cutBottom) {
        DisplayCutout cutout = cutLeft == 0 && cutTop == 0 && cutRight == 0 && cutBottom == 0
                ? null
                : new DisplayCutout(Insets.of(cutLeft, cutTop, cutRight, cutBottom));
        mLayout.dispatchApplyWindowInsets(new WindowInsets(Insets.of(barsLeft, barsTop, barsRight, barsBottom), cutout));
    }

    public static void windowFocus(boolean hasFocus) { activity.onWindowFocusChanged(hasFocus); }

    // onStart and onStop, which AppActivity leaves to SDL's activity: protected there, in
    // another package, so called as the system calls them, past their access.
    private static void callLifecycle(String method) {
        try {
            java.lang.reflect.Method m = SDLActivity.class.getDeclaredMethod(method);
            m.setAccessible(true);
            m.invoke(activity);
        } catch (java.lang.reflect.InvocationTargetException e) {
            throw new RuntimeException(e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new AssertionError(e);
        }
    }

    // One step of the activity's lifecycle, by name, then what it posted to the UI thread.
    public static void lifecycle(String step) {
        switch (step) {
            case "pause": activity.onPause(); break;
            case "stop": callLifecycle("onStop"); break;
            case "start": callLifecycle("onStart"); break;
            case "resume": activity.onResume(); break;
            case "focus lost": activity.onWindowFocusChanged(false); break;
            case "focus gained": activity.onWindowFocusChanged(true); break;
            default: throw new IllegalArgumentException("no lifecycle step " + step);
        }
        Device.runUiQueue();
    }

    public static void pause() { lifecycle("pause"); }

    public static void resume() { lifecycle("resume"); }

    public static boolean barsShown() { return Device.barsShown(); }

    public static int windowFlags() { return activity.getWindow().getAttributes().flags; }

    public static int cutoutMode() { return activity.getWindow().getAttributes().layoutInDisplayCutoutMode; }

    // Whether the game is silent as far as the phone goes: SDL's thread (and its sound) paused.
    public static boolean sdlPaused() { return Device.sdlPaused(); }

    public static boolean audioFocusHeld() { return AudioManager.focusHeld(); }

    // --- the audio focus ---

    // The system's focus change (an AUDIOFOCUS_* value) to whoever holds or awaits the focus.
    public static void changeAudioFocus(int change) { AudioManager.changeFocus(change); }
}
