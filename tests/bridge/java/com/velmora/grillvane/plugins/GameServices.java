// A stand-in for the game-services plug-in that lacks incrementAchievement, to show that a
// missing plug-in method is skipped.
package com.velmora.grillvane.plugins;

import com.velmora.grillvane.AppActivity;

public class GameServices {
    public static void init() { AppActivity.record("GameServices.init", "", ""); }
    public static void signIn() { AppActivity.record("GameServices.signIn", "", ""); }
    public static void showLeaderboard(String name) { AppActivity.record("GameServices.showLeaderboard", "String", name); }
    public static void submitScore(String name, int score) { AppActivity.record("GameServices.submitScore", "String,int", name + "," + score); }
    public static void showAchievements() { AppActivity.record("GameServices.showAchievements", "", ""); }
    public static void unlockAchievement(String name) { AppActivity.record("GameServices.unlockAchievement", "String", name); }
}
