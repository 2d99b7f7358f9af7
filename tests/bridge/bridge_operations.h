// Every bridge operation the game can ask of the host activity and of the services plug-ins,
// for the tests that drive them all: against the Java stand-ins in a real JVM, and against the
// method table of the app's real Java host.
#pragma once

#include <vector>

#include "bridge/NativeInterface.h"

namespace bridgetest {

struct HostOperation {
    const char* operation;
    void (*call)();
    const char* received;  // what the stand-in Java method records: name(parameter type)value
};

inline const std::vector<HostOperation> kHostOperations = {
    {"AddAdBanner(true)", [] { NativeInterface::AddAdBanner(true); }, "moveBannerAdAtTop()"},
    {"AddAdBanner(false)", [] { NativeInterface::AddAdBanner(false); }, "moveBannerAdAtBottom()"},
    {"RemoveAdBannerIfExist", [] { NativeInterface::RemoveAdBannerIfExist(); }, "hideBannerAd()"},
    {"AddAdMobInterstitial", [] { NativeInterface::AddAdMobInterstitial(); }, "loadAdmobFullScreen()"},
    {"AddAdMobRewarded", [] { NativeInterface::AddAdMobRewarded(); }, "loadAdmobRewarded()"},
    {"ShowHouseAds", [] { NativeInterface::ShowHouseAds(); }, "LoadHouseAd()"},
    {"IsInPlayArea(true)", [] { NativeInterface::IsInPlayArea(true); }, "DontAllowFullScreen()"},
    {"IsInPlayArea(false)", [] { NativeInterface::IsInPlayArea(false); }, "AllowFullScreen()"},
    {"OpenURL", [] { NativeInterface::OpenURL("https://example.org/grillvane?ü=1&x=a b"); },
     "OpenURL(String)https://example.org/grillvane?ü=1&x=a b"},
    {"SaveImageToGallery", [] { NativeInterface::SaveImageToGallery(); }, "saveImageToLibrary()"},
    {"OpenShareActivityWithScore(2.9)", [] { NativeInterface::OpenShareActivityWithScore(2.9f); },
     "OpenShareActivityWithScore(long)2"},
    {"OpenShareActivityWithScore(-2.9)", [] { NativeInterface::OpenShareActivityWithScore(-2.9f); },
     "OpenShareActivityWithScore(long)-2"},
    {"OpenShareActivityWithScore(1e30)", [] { NativeInterface::OpenShareActivityWithScore(1e30f); },
     "OpenShareActivityWithScore(long)9223372036854775807"},
    {"ShowLoadingScreen", [] { NativeInterface::ShowLoadingScreen("Please wait"); },
     "ShowLoadingScreen(String)Please wait"},
    {"DismissLoadingScreen", [] { NativeInterface::DismissLoadingScreen(); }, "DismissLoadingScreen()"},
    {"SendToBackground", [] { NativeInterface::SendToBackground(); }, "sendToBackground()"},
};

struct ServicesOperation {
    const char* operation;
    void (*call)();
};

// The plug-in calls apart from those the launch makes (ServicesInit, setReviewMassage and the
// interstitial listener).
inline const std::vector<ServicesOperation> kServicesOperations = {
    {"LoginToGameCenter", [] { NativeInterface::LoginToGameCenter(); }},
    {"OpenLeaderboard", [] { NativeInterface::OpenLeaderboard("best"); }},
    {"SubmitHighScore", [] { NativeInterface::SubmitHighScore(7, "best"); }},
    {"OpenAchievements", [] { NativeInterface::OpenAchievements(); }},
    {"UnlockAchievement", [] { NativeInterface::UnlockAchievement("chef"); }},
    {"IncrementAchievement", [] { NativeInterface::IncrementAchievement("chef", 2); }},
    {"GASetScreen", [] { NativeInterface::GASetScreen("Main"); }},
};

}  // namespace bridgetest
