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
//   OpenShareActivityWithScore(long)                              my_image.png through ACTION_SEND
//   ShowLoadingScreen(String) DismissLoadingScreen()              a dialog with the text
//
// The game writes my_image.png into Context.getFilesDir(), the folder SDL reports to it as the
// internal storage path.
package com.velmora.grillvane;

import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.os.Environment;
import android.provider.MediaStore;
import android.util.Log;

import androidx.core.content.FileProvider;

import com.jni.NativeJNI.NativeJNI;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class AppActivity extends SDLActivity {
    private static final String TAG = "grillvane";
    private static final String PICTURE = "my_image.png";

    private static volatile AppActivity current;
    private AlertDialog loading;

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
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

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
        onUiThread(activity -> {
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (ActivityNotFoundException e) {
                Log.w(TAG, "OpenURL: nothing on this device opens " + url);
            }
        });
    }

    // --- the creator's picture ---

    public static void saveImageToLibrary() {
        final AppActivity activity = current;
        if (activity == null) return;
        new Thread(() -> activity.nativeImageDownloaded(activity.saveToGallery()), "grillvane-gallery").start();
    }

    public static void OpenShareActivityWithScore(final long score) {
        onUiThread(activity -> activity.share(score));
    }

    // The picture-saved report, implemented by the game's library.
    public native void nativeImageDownloaded(boolean ok);

    private File picture() {
        return new File(getFilesDir(), PICTURE);
    }

    // Copies the picture into Pictures/Grillvane through MediaStore; true when it is all there.
    private boolean saveToGallery() {
        File source = picture();
        if (!source.isFile()) {
            Log.w(TAG, "saveImageToLibrary: no picture at " + source);
            return false;
        }
        ContentResolver resolver = getContentResolver();
        ContentValues values = new ContentValues();
        values.put(MediaStore.MediaColumns.DISPLAY_NAME, "Grillvane-" + System.currentTimeMillis() + ".png");
        values.put(MediaStore.MediaColumns.MIME_TYPE, "image/png");
        values.put(MediaStore.MediaColumns.RELATIVE_PATH, Environment.DIRECTORY_PICTURES + "/Grillvane");
        values.put(MediaStore.MediaColumns.IS_PENDING, 1);
        Uri item = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
        if (item == null) {
            Log.w(TAG, "saveImageToLibrary: the gallery took no new picture");
            return false;
        }
        boolean ok = false;
        try (InputStream in = new FileInputStream(source); OutputStream out = resolver.openOutputStream(item)) {
            if (out != null) {
                byte[] buffer = new byte[65536];
                for (int n = in.read(buffer); n > 0; n = in.read(buffer)) out.write(buffer, 0, n);
                ok = true;
            }
        } catch (IOException e) {
            Log.w(TAG, "saveImageToLibrary: " + e);
        }
        if (ok) {
            values.clear();
            values.put(MediaStore.MediaColumns.IS_PENDING, 0);
            ok = resolver.update(item, values, null, null) == 1;
        }
        if (!ok) resolver.delete(item, null, null);  // no half picture left in the gallery
        return ok;
    }

    private void share(long score) {
        File source = picture();
        if (!source.isFile()) {
            Log.w(TAG, "OpenShareActivityWithScore: no picture at " + source);
            return;
        }
        Log.i(TAG, "OpenShareActivityWithScore: sharing " + source + " (score " + score + ")");
        Uri uri = FileProvider.getUriForFile(this, getPackageName() + ".fileprovider", source);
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
