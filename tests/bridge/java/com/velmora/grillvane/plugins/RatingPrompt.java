// A stand-in for the rating-prompt plug-in: records what it is told.
package com.velmora.grillvane.plugins;

import com.velmora.grillvane.AppActivity;

public class RatingPrompt {
    public static void init() { AppActivity.record("RatingPrompt.init", "", ""); }
    public static void setTitle(String text) { AppActivity.record("RatingPrompt.setTitle", "String", text); }
    public static void setMessage(String text) { AppActivity.record("RatingPrompt.setMessage", "String", text); }
    public static void setCancelButtonTitle(String text) { AppActivity.record("RatingPrompt.setCancelButtonTitle", "String", text); }
    public static void setRateButtonTitle(String text) { AppActivity.record("RatingPrompt.setRateButtonTitle", "String", text); }
    public static void setRateLaterButtonTitle(String text) { AppActivity.record("RatingPrompt.setRateLaterButtonTitle", "String", text); }
}
