// Game services (sign-in, leaderboards, achievements). The app ships no game-services SDK:
// each call is logged. No scene of the game calls them.
package com.velmora.grillvane.plugins;

import android.util.Log;

public class GameServices {
    private static final String TAG = "grillvane";

    public static void init() { Log.i(TAG, "GameServices.init: no game services in this build"); }
    public static void signIn() { Log.i(TAG, "GameServices.signIn"); }
    public static void showLeaderboard(String name) { Log.i(TAG, "GameServices.showLeaderboard " + name); }
    public static void submitScore(String leaderboard, int score) { Log.i(TAG, "GameServices.submitScore " + leaderboard + " " + score); }
    public static void showAchievements() { Log.i(TAG, "GameServices.showAchievements"); }
    public static void unlockAchievement(String name) { Log.i(TAG, "GameServices.unlockAchievement " + name); }
    public static void incrementAchievement(String name, int steps) { Log.i(TAG, "GameServices.incrementAchievement " + name + " " + steps); }
}
