// The rating prompt. The game sets it up at launch (init, then its five texts) and never asks
// for it: from the fifth launch on, once per launch, it asks the player to rate the game, with
// the game's texts, until they rate it or say no.
package com.velmora.grillvane.plugins;

import android.app.AlertDialog;
import android.content.Context;
import android.content.DialogInterface;
import android.content.SharedPreferences;
import android.os.Handler;
import android.os.Looper;

import com.velmora.grillvane.AppActivity;

public class RatingPrompt {
    private static final String PREFS = "rating-prompt";
    private static final int LAUNCHES_BEFORE_ASKING = 5;
    private static final long DELAY_MS = 60_000;  // never in the first minute of play

    private static volatile String title = "", message = "", cancel = "No", rate = "Rate", later = "Later";

    public static void init() {
        final AppActivity activity = AppActivity.getCurrent();
        if (activity == null) return;
        SharedPreferences prefs = activity.getSharedPreferences(PREFS, Context.MODE_PRIVATE);
        if (prefs.getBoolean("done", false)) return;
        final int launches = prefs.getInt("launches", 0) + 1;
        prefs.edit().putInt("launches", launches).apply();
        if (launches < LAUNCHES_BEFORE_ASKING) return;
        new Handler(Looper.getMainLooper()).postDelayed(new Runnable() {
            @Override
            public void run() {
                ask(activity);
            }
        }, DELAY_MS);
    }

    public static void setTitle(String text) { title = text; }
    public static void setMessage(String text) { message = text; }
    public static void setCancelButtonTitle(String text) { cancel = text; }
    public static void setRateButtonTitle(String text) { rate = text; }
    public static void setRateLaterButtonTitle(String text) { later = text; }

    private static void ask(final AppActivity activity) {
        if (AppActivity.getCurrent() != activity || activity.isFinishing()) return;
        final SharedPreferences prefs = activity.getSharedPreferences(PREFS, Context.MODE_PRIVATE);
        new AlertDialog.Builder(activity)
                .setTitle(title)
                .setMessage(message)
                .setPositiveButton(rate, new DialogInterface.OnClickListener() {
                    @Override
                    public void onClick(DialogInterface dialog, int which) {
                        prefs.edit().putBoolean("done", true).apply();
                        // The store app, or the store's web page where there is none.
                        AppActivity.openLink(activity, "market://details?id=" + activity.getPackageName());
                    }
                })
                .setNegativeButton(cancel, new DialogInterface.OnClickListener() {
                    @Override
                    public void onClick(DialogInterface dialog, int which) {
                        prefs.edit().putBoolean("done", true).apply();
                    }
                })
                .setNeutralButton(later, new DialogInterface.OnClickListener() {
                    @Override
                    public void onClick(DialogInterface dialog, int which) {
                        prefs.edit().putInt("launches", 0).apply();
                    }
                })
                .show();
    }
}
