// NativeInterface — the one place where the game talks to the host activity (the Java class
// "com/velmora/grillvane/AppActivity") and to the services plug-ins. Every host call is a
// one-way notification of a static void method, looked up by name and JNI signature; a method
// the host lacks is skipped in silence. Call these on the engine thread only.
#pragma once

inline constexpr const char* kHostActivityClass = "com/velmora/grillvane/AppActivity";

class NativeInterface {
public:
    // --- host activity ---
    static void AddAdBanner(bool atTop);             // stores "isBannerAdsAtTop" + flush, then moveBannerAdAtTop / moveBannerAdAtBottom ()V
    static void RemoveAdBannerIfExist();             // hideBannerAd ()V
    static void AddAdMobInterstitial();              // loadAdmobFullScreen ()V
    static void AddAdMobRewarded();                  // loadAdmobRewarded ()V
    static void ShowHouseAds();                      // LoadHouseAd ()V
    static void IsInPlayArea(bool inPlay);           // DontAllowFullScreen / AllowFullScreen ()V
    static void OpenURL(const char* url);            // logs, then OpenURL (Ljava/lang/String;)V
    static void SaveImageToGallery();                // saveImageToLibrary ()V
    static void OpenShareActivityWithScore(float score);  // OpenShareActivityWithScore (J)V, truncated toward zero
    static void ShowLoadingScreen(const char* text); // ShowLoadingScreen (Ljava/lang/String;)V
    static void DismissLoadingScreen();              // DismissLoadingScreen ()V
    static void SendToBackground();                  // sendToBackground ()V: the app leaves the screen, still running

    // --- coin purse in the settings store ("TotaleCoins") ---
    static int GetCoins();                           // 0 when missing
    static void AddCoins(int n);                     // stores GetCoins() + n, saturating; flushes
    static void DeductCoins(int n);                  // stores GetCoins() - n, saturating; flushes

    // --- services plug-ins ---
    static void ServicesInit();                      // rating prompt, then game services
    static void setReviewMassage();                  // the rating prompt's five texts
    static void LoginToGameCenter();
    static void OpenLeaderboard(const char* name);
    static void SubmitHighScore(int score, const char* name);
    static void OpenAchievements();
    static void UnlockAchievement(const char* name);
    static void IncrementAchievement(const char* name, int steps);
    static void GASetScreen(const char* name);       // log the screen view, then send queued hits

    // --- the host's scale report (bridge/NativeMethods.cpp) ---
    // Scales the running scene vertically to `scaleRatio` over 0.5 s about the middle of its
    // top edge and stores "ScaleRatio". Does nothing without a running scene or when its
    // vertical scale already equals `scaleRatio`.
    static void ScaleView();
};
