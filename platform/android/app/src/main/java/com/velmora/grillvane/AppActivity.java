// The host activity: the game runs on SDL's activity (libgrillvane.so is its main library), and
// the game calls the static methods below on its own thread, by name and JNI signature
// (Classes/bridge/NativeInterface.cpp). Each one returns at once; work for the screen goes to
// the UI thread, the gallery save to a worker thread.
//
//   moveBannerAdAtTop() moveBannerAdAtBottom() hideBannerAd()     logged: the app ships no ad SDK
//   loadAdmobFullScreen() loadAdmobRewarded() LoadHouseAd()       logged
//   DontAllowFullScreen() AllowFullScreen()                       logged
//   OpenURL(String)                                               the link, through ACTION_VIEW
//   saveImageToLibrary()                                          my_image.png into the gallery
//                                                                 (MediaStore), then nativeImageDownloaded
//   OpenShareActivityWithScore(long)                              a copy of my_image.png through ACTION_SEND
//   ShowLoadingScreen(String) DismissLoadingScreen()              a dialog with the text
//
// The game writes my_image.png into Context.getFilesDir(), the folder SDL reports to it as the
// internal storage path.
//
// The activity itself keeps the game whole on a phone: the system bars are hidden (a swipe
// shows them for a moment), the places of the cutout and the bars are told to the game
// (nativeSafeAreaInsets), which keeps its view out of them, and the audio focus is asked for
// while the game is in front and its changes told to the game (nativeAudioFocus), which pauses
// or ducks its music and effects; it falls silent as soon as the activity pauses. Whether a
// keyboard is attached is told to the game too (nativeHardwareKeyboard), which shows each
// button's key while one is used. Its lifecycle
// methods override SDL 2.32's SDLActivity and call it first.
package com.velmora.grillvane;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Context;
import android.content.Intent;
import android.content.res.Configuration;
import android.graphics.Insets;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;
import android.net.Uri;
import android.os.Build;
import android.os.Bundle;
import android.os.Environment;
import android.os.Handler;
import android.os.Looper;
import android.provider.MediaStore;
import android.util.Log;
import android.view.DisplayCutout;
import android.view.View;
import android.view.Window;
import android.view.WindowInsets;
import android.view.WindowInsetsController;
import android.view.WindowManager;

import androidx.core.content.FileProvider;

import com.jni.NativeJNI.NativeJNI;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class AppActivity extends SDLActivity {
    private static final String TAG = "grillvane";
    private static final String PICTURE = "my_image.png";
    private static final String SHARED_FOLDER = "shared";  // in the cache: what the share hands out

    // The game's audio focus levels (the library's kAudioFocus* values).
    static final int AUDIO_FOCUS_FULL = 0;    // play as the game set it
    static final int AUDIO_FOCUS_DUCKED = 1;  // quieter, under another app's short sound
    static final int AUDIO_FOCUS_LOST = 2;    // silent: a call, or another app's music

    private static volatile AppActivity current;
    private AlertDialog loading;
    private AudioFocusRequest audioFocus;

    // The activity while it exists, for the plug-ins; null before onCreate and after onDestroy.
    public static AppActivity getCurrent() {
        return current;
    }

    // SDL loads these in order; the last one is the main library, whose SDL_main it runs.
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "grillvane"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
        // No banner takes room from the game, so the scene keeps its whole height.
        NativeJNI.report(1.0f);
        watchSafeArea();
        hideSystemBars();
        tellKeyboard(getResources().getConfiguration());
        // SDL's onCreate has posted its own window style to the UI thread, which runs it after
        // this start: not full screen (the bars shown, the full-screen flag cleared, its own
        // cutout mode). The game's full screen is put back right behind it.
        new Handler(Looper.getMainLooper()).post(this::fullScreenAgain);
    }

    @Override
    protected void onResume() {
        super.onResume();
        hideSystemBars();
        requestAudioFocus();
    }

    // Paused: behind another activity that may leave the game in sight (the share chooser, a
    // permission prompt), or on the way to the background. SDL pauses its own sound only once
    // the game is out of sight (onStop), so the game falls silent here, with the focus given up.
    @Override
    protected void onPause() {
        abandonAudioFocus();
        tellAudioFocus(AUDIO_FOCUS_LOST);
        super.onPause();
    }

    // A dialog or the shade that goes away gives the focus back, and with it the bars hide again.
    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) hideSystemBars();
    }

    // A keyboard attached or taken away arrives here (the manifest's configChanges keeps the
    // activity), as does a turn or a new screen size.
    @Override
    public void onConfigurationChanged(Configuration newConfig) {
        super.onConfigurationChanged(newConfig);
        tellKeyboard(newConfig);
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

    // --- the system bars, the cutout and the game's safe area ---

    // The game's window as it starts, set again after SDL's own window style: drawn over the
    // cutout, full screen, the bars hidden.
    @SuppressWarnings("deprecation")
    private void fullScreenAgain() {
        Window window = getWindow();
        if (window == null) return;
        layOutOverTheCutout(window);
        window.clearFlags(WindowManager.LayoutParams.FLAG_FORCE_NOT_FULLSCREEN);
        window.addFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN);
        hideSystemBars();
    }

    private static void layOutOverTheCutout(Window window) {
        WindowManager.LayoutParams attributes = window.getAttributes();
        attributes.layoutInDisplayCutoutMode = Build.VERSION.SDK_INT >= 30
                ? WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_ALWAYS
                : WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
        window.setAttributes(attributes);
    }

    // Immersive: no status or navigation bar over the game; a swipe from the edge shows them
    // for a moment, over the game, which keeps its controls out of their places anyway.
    @SuppressWarnings("deprecation")
    private void hideSystemBars() {
        Window window = getWindow();
        if (window == null) return;
        if (Build.VERSION.SDK_INT >= 30) {
            WindowInsetsController bars = window.getInsetsController();
            if (bars == null) return;
            bars.setSystemBarsBehavior(WindowInsetsController.BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE);
            bars.hide(WindowInsets.Type.systemBars());
        } else {
            window.getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
                    | View.SYSTEM_UI_FLAG_FULLSCREEN | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_STABLE);
        }
    }

    // The game is drawn over the whole screen, cutout and bars' places included (as Android 15
    // and later do for every app anyway), and told which edges those take, each time they change
    // (a turn to the other landscape moves the cutout to the other side).
    private void watchSafeArea() {
        Window window = getWindow();
        View content = mLayout;  // SDL's layout, which holds the game's surface
        if (window == null || content == null) return;  // SDL could not load the game: nothing to keep clear
        layOutOverTheCutout(window);
        if (Build.VERSION.SDK_INT >= 30) window.setDecorFitsSystemWindows(false);
        content.setOnApplyWindowInsetsListener((view, insets) -> {
            int[] safe = safeInsets(insets);
            Log.i(TAG, "safe area insets " + safe[0] + " " + safe[1] + " " + safe[2] + " " + safe[3]);
            try {
                nativeSafeAreaInsets(safe[0], safe[1], safe[2], safe[3]);
            } catch (UnsatisfiedLinkError e) {
                Log.w(TAG, "nativeSafeAreaInsets: the game's library is not loaded");
            }
            return insets;
        });
        content.requestApplyInsets();
    }

    // Left, top, right, bottom: the pixels of each edge that the cutout or a system bar takes,
    // the bars counted where they show when swiped in, hidden or not.
    @SuppressWarnings("deprecation")
    static int[] safeInsets(WindowInsets insets) {
        if (Build.VERSION.SDK_INT >= 30) {
            Insets taken = insets.getInsetsIgnoringVisibility(
                    WindowInsets.Type.systemBars() | WindowInsets.Type.displayCutout());
            return new int[] {taken.left, taken.top, taken.right, taken.bottom};
        }
        int[] safe = {insets.getStableInsetLeft(), insets.getStableInsetTop(), insets.getStableInsetRight(),
                insets.getStableInsetBottom()};
        DisplayCutout cutout = insets.getDisplayCutout();
        if (cutout != null) {
            safe[0] = Math.max(safe[0], cutout.getSafeInsetLeft());
            safe[1] = Math.max(safe[1], cutout.getSafeInsetTop());
            safe[2] = Math.max(safe[2], cutout.getSafeInsetRight());
            safe[3] = Math.max(safe[3], cutout.getSafeInsetBottom());
        }
        return safe;
    }

    // The safe area's report, implemented by the game's library: it keeps its view inside.
    public native void nativeSafeAreaInsets(int left, int top, int right, int bottom);

    // --- the audio focus ---

    private final AudioManager.OnAudioFocusChangeListener audioFocusListener = this::audioFocusChanged;

    // Asked for while the game is in front. Granted: the game plays; delayed (a call holds the
    // focus): silent until the system grants it; refused: silent until the next return.
    private void requestAudioFocus() {
        AudioManager audio = (AudioManager) getSystemService(Context.AUDIO_SERVICE);
        if (audio == null) return;
        if (audioFocus == null) {
            audioFocus = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                    .setAudioAttributes(new AudioAttributes.Builder()
                            .setUsage(AudioAttributes.USAGE_GAME)
                            .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
                            .build())
                    .setAcceptsDelayedFocusGain(true)
                    .setWillPauseWhenDucked(true)  // the game ducks itself, and is told when
                    .setOnAudioFocusChangeListener(audioFocusListener)
                    .build();
        }
        int answer = audio.requestAudioFocus(audioFocus);
        tellAudioFocus(answer == AudioManager.AUDIOFOCUS_REQUEST_GRANTED ? AUDIO_FOCUS_FULL : AUDIO_FOCUS_LOST);
    }

    private void abandonAudioFocus() {
        AudioManager audio = (AudioManager) getSystemService(Context.AUDIO_SERVICE);
        if (audio != null && audioFocus != null) audio.abandonAudioFocusRequest(audioFocus);
    }

    // A loss (another app's music, a call) and a passing loss (a voice message) silence the
    // game, a passing loss that may duck lowers it, a gain gives it back.
    void audioFocusChanged(int change) {
        switch (change) {
            case AudioManager.AUDIOFOCUS_GAIN:
                tellAudioFocus(AUDIO_FOCUS_FULL);
                break;
            case AudioManager.AUDIOFOCUS_LOSS_TRANSIENT_CAN_DUCK:
                tellAudioFocus(AUDIO_FOCUS_DUCKED);
                break;
            case AudioManager.AUDIOFOCUS_LOSS:
            case AudioManager.AUDIOFOCUS_LOSS_TRANSIENT:
                tellAudioFocus(AUDIO_FOCUS_LOST);
                break;
            default:
                Log.w(TAG, "audio focus: change " + change + " is not known here");
        }
    }

    private void tellAudioFocus(int focus) {
        Log.i(TAG, "audio focus " + focus);
        try {
            nativeAudioFocus(focus);
        } catch (UnsatisfiedLinkError e) {
            Log.w(TAG, "nativeAudioFocus: the game's library is not loaded");
        }
    }

    // The audio focus's report (an AUDIO_FOCUS_* level), implemented by the game's library.
    public native void nativeAudioFocus(int focus);

    // --- the keyboard ---

    private Boolean keyboardTold;  // what the game was last told; null before the first report

    // A keyboard to type on: a full one (a tablet's, a Bluetooth or USB one), there and not
    // folded away. A phone's own keypad does not count.
    static boolean hasKeyboard(Configuration configuration) {
        return configuration.keyboard == Configuration.KEYBOARD_QWERTY
                && configuration.hardKeyboardHidden == Configuration.HARDKEYBOARDHIDDEN_NO;
    }

    // The game shows each button's key on it while the player uses a keyboard: it is told when
    // one comes or goes, and not again on a change that leaves it as it was (a turn of the
    // phone), which would bring the key caps back over a player who has gone on by touch.
    private void tellKeyboard(Configuration configuration) {
        boolean attached = hasKeyboard(configuration);
        if (keyboardTold != null && keyboardTold == attached) return;
        keyboardTold = attached;
        Log.i(TAG, "keyboard " + (attached ? "attached" : "none"));
        try {
            nativeHardwareKeyboard(attached);
        } catch (UnsatisfiedLinkError e) {
            Log.w(TAG, "nativeHardwareKeyboard: the game's library is not loaded");
        }
    }

    // The keyboard's report, implemented by the game's library.
    public native void nativeHardwareKeyboard(boolean attached);

    // --- ads and the full-screen switch: nothing to show without an ad SDK ---

    public static void moveBannerAdAtTop() { Log.i(TAG, "moveBannerAdAtTop: no banner in this build"); }
    public static void moveBannerAdAtBottom() { Log.i(TAG, "moveBannerAdAtBottom: no banner in this build"); }
    public static void hideBannerAd() { Log.i(TAG, "hideBannerAd: no banner in this build"); }
    public static void loadAdmobFullScreen() { Log.i(TAG, "loadAdmobFullScreen: no full-screen ads in this build"); }
    public static void loadAdmobRewarded() { Log.i(TAG, "loadAdmobRewarded: no rewarded ads in this build"); }
    public static void LoadHouseAd() { Log.i(TAG, "LoadHouseAd: no house ad in this build"); }
    public static void DontAllowFullScreen() { Log.i(TAG, "DontAllowFullScreen"); }
    public static void AllowFullScreen() { Log.i(TAG, "AllowFullScreen"); }

    // --- links ---

    public static void OpenURL(final String url) {
        if (url == null || url.isEmpty()) return;
        onUiThread(activity -> openLink(activity, url));
    }

    // Opens `url`; a store link (market://) that no store app takes opens the store's web page
    // in the browser instead. Nothing is thrown when nothing opens it.
    public static void openLink(Activity activity, String url) {
        try {
            activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            return;
        } catch (ActivityNotFoundException e) {
            Log.w(TAG, "OpenURL: nothing on this device opens " + url);
        }
        String page = storeWebPage(url);
        if (page == null) return;
        try {
            activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(page)));
        } catch (ActivityNotFoundException e) {
            Log.w(TAG, "OpenURL: nothing on this device opens " + page + " either");
        }
    }

    // The store's web page for a store link: an app's page (market://details?id=...) or a search
    // (market://search?q=pub:...); null for any other link.
    static String storeWebPage(String url) {
        final String store = "market://";
        if (!url.startsWith(store)) return null;
        String rest = url.substring(store.length());
        if (rest.startsWith("details?")) return "https://play.google.com/store/apps/" + rest;
        if (rest.startsWith("search?")) return "https://play.google.com/store/" + rest + "&c=apps";
        return null;
    }

    // --- the creator's picture ---

    public static void saveImageToLibrary() {
        final AppActivity activity = current;
        if (activity == null) return;
        new Thread(() -> activity.reportImageSaved(activity.saveToGallery()), "grillvane-gallery").start();
    }

    public static void OpenShareActivityWithScore(final long score) {
        onUiThread(activity -> activity.share(score));
    }

    // The picture-saved report, implemented by the game's library.
    public native void nativeImageDownloaded(boolean ok);

    private File picture() {
        return new File(getFilesDir(), PICTURE);
    }

    private void reportImageSaved(boolean ok) {
        try {
            nativeImageDownloaded(ok);
        } catch (UnsatisfiedLinkError e) {
            Log.w(TAG, "nativeImageDownloaded: the game's library is not loaded");
        }
    }

    // Copies the picture into Pictures/Grillvane through MediaStore; true when it is all there.
    // Whatever goes wrong (no picture, a full or missing volume, a media store that refuses the
    // app or the row) ends in false, with the pending row taken out again: the gallery keeps no
    // half picture, and nothing is thrown on this worker thread, where it would end the app.
    private boolean saveToGallery() {
        File source = picture();
        if (!source.isFile()) {
            Log.w(TAG, "saveImageToLibrary: no picture at " + source);
            return false;
        }
        ContentResolver resolver = null;
        Uri item = null;
        try {
            resolver = getContentResolver();
            ContentValues values = new ContentValues();
            values.put(MediaStore.MediaColumns.DISPLAY_NAME, "Grillvane-" + System.currentTimeMillis() + ".png");
            values.put(MediaStore.MediaColumns.MIME_TYPE, "image/png");
            values.put(MediaStore.MediaColumns.RELATIVE_PATH, Environment.DIRECTORY_PICTURES + "/Grillvane");
            values.put(MediaStore.MediaColumns.IS_PENDING, 1);
            item = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
            if (item == null) throw new IOException("the gallery took no new picture");
            try (InputStream in = new FileInputStream(source); OutputStream out = resolver.openOutputStream(item)) {
                if (out == null) throw new IOException("the gallery gave nothing to write " + item + " into");
                byte[] buffer = new byte[65536];
                for (int n = in.read(buffer); n > 0; n = in.read(buffer)) out.write(buffer, 0, n);
            }
            values.clear();
            values.put(MediaStore.MediaColumns.IS_PENDING, 0);
            if (resolver.update(item, values, null, null) != 1) throw new IOException("the gallery did not publish " + item);
            return true;
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "saveImageToLibrary: " + e);
            removePending(resolver, item);
            return false;
        }
    }

    private static void removePending(ContentResolver resolver, Uri item) {
        if (resolver == null || item == null) return;
        try {
            resolver.delete(item, null, null);
        } catch (RuntimeException e) {
            Log.w(TAG, "saveImageToLibrary: the unfinished " + item + " stays pending: " + e);
        }
    }

    // The share hands out a copy of the picture from a folder of its own in the cache, the only
    // one the FileProvider exposes (res/xml/file_paths.xml): the files folder, the progress store
    // in it, stays private. The copy is written beside its place and renamed there once whole,
    // so that an app still reading the last one shared never sees half a picture.
    private File sharedCopy(File source) {
        File folder = new File(getCacheDir(), SHARED_FOLDER);
        File copy = new File(folder, PICTURE);
        File part = new File(folder, PICTURE + ".part");
        try {
            if (!folder.isDirectory() && !folder.mkdirs()) throw new IOException("cannot make " + folder);
            try (InputStream in = new FileInputStream(source); OutputStream out = new FileOutputStream(part)) {
                byte[] buffer = new byte[65536];
                for (int n = in.read(buffer); n > 0; n = in.read(buffer)) out.write(buffer, 0, n);
            }
            if (!part.renameTo(copy)) throw new IOException("cannot rename " + part + " to " + copy);
            return copy;
        } catch (IOException e) {
            Log.w(TAG, "OpenShareActivityWithScore: no copy to share: " + e);
            if (part.exists() && !part.delete()) Log.w(TAG, "OpenShareActivityWithScore: " + part + " stays behind");
            return null;
        }
    }

    private void share(long score) {
        File source = picture();
        if (!source.isFile()) {
            Log.w(TAG, "OpenShareActivityWithScore: no picture at " + source);
            return;
        }
        File copy = sharedCopy(source);
        if (copy == null) return;
        Log.i(TAG, "OpenShareActivityWithScore: sharing " + copy + " (score " + score + ")");
        Uri uri = FileProvider.getUriForFile(this, getPackageName() + ".fileprovider", copy);
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType("image/png");
        send.putExtra(Intent.EXTRA_STREAM, uri);
        send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        try {
            startActivity(Intent.createChooser(send, null));
        } catch (ActivityNotFoundException e) {
            Log.w(TAG, "OpenShareActivityWithScore: nothing on this device can share a picture");
        }
    }

    // --- the loading screen ---

    public static void ShowLoadingScreen(final String text) {
        onUiThread(activity -> {
            if (activity.loading != null) activity.loading.dismiss();
            activity.loading = new AlertDialog.Builder(activity).setMessage(text).setCancelable(false).show();
        });
    }

    // Back on the main menu: the game leaves the screen and keeps running, as the home button
    // does (finishing the activity would end the game and its day).
    public static void sendToBackground() {
        onUiThread(activity -> activity.moveTaskToBack(true));
    }

    public static void DismissLoadingScreen() {
        onUiThread(activity -> {
            if (activity.loading != null) activity.loading.dismiss();
            activity.loading = null;
        });
    }

    private interface UiWork {
        void run(AppActivity activity);
    }

    // Runs `work` on the UI thread with the activity; nothing when there is no activity.
    private static void onUiThread(final UiWork work) {
        final AppActivity activity = current;
        if (activity != null) activity.runOnUiThread(() -> work.run(activity));
    }
}
