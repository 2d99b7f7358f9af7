// The services plug-ins on Android: each call goes through the JNI host endpoint to a static
// method of one of the app's Java classes (platform/android/app/.../plugins), by name and JNI
// signature, like the host activity's methods. A class or method the app does not have is
// skipped and leaves no Java exception behind.
//
//   com.velmora.grillvane.plugins.RatingPrompt   init() setTitle(String) setMessage(String)
//                                                setCancelButtonTitle(String) setRateButtonTitle(String)
//                                                setRateLaterButtonTitle(String)
//   com.velmora.grillvane.plugins.GameServices   init() signIn() showLeaderboard(String)
//                                                submitScore(String, int) showAchievements()
//                                                unlockAchievement(String) incrementAchievement(String, int)
//   com.velmora.grillvane.plugins.Analytics      logScreen(String) dispatchHits()
//   com.velmora.grillvane.plugins.Interstitials  setListener(boolean)
//
// The interstitial listener stays on this side: the app ships no ad SDK, so no ad event ever
// comes back to it; the Java class only learns whether one is registered.
#pragma once

#include <string>

#include "bridge/Services.h"

namespace android {

inline constexpr const char* kRatingPromptClass = "com/velmora/grillvane/plugins/RatingPrompt";
inline constexpr const char* kGameServicesClass = "com/velmora/grillvane/plugins/GameServices";
inline constexpr const char* kAnalyticsClass = "com/velmora/grillvane/plugins/Analytics";
inline constexpr const char* kInterstitialsClass = "com/velmora/grillvane/plugins/Interstitials";

class AndroidServices : public Services {
public:
    void initRatingPrompt() override;
    void setRatingTitle(const std::string& text) override;
    void setRatingMessage(const std::string& text) override;
    void setRatingCancelButtonTitle(const std::string& text) override;
    void setRatingRateButtonTitle(const std::string& text) override;
    void setRatingRateLaterButtonTitle(const std::string& text) override;
    void initGameServices() override;
    void signIn() override;
    void showLeaderboard(const std::string& name) override;
    void submitScore(const std::string& leaderboard, int score) override;
    void showAchievements() override;
    void unlockAchievement(const std::string& name) override;
    void incrementAchievement(const std::string& name, int steps) override;
    void logScreen(const std::string& name) override;
    void dispatchHits() override;
    void setInterstitialListener(InterstitialListener* listener) override;

    InterstitialListener* interstitialListener() const { return listener_; }

private:
    InterstitialListener* listener_ = nullptr;  // not owned
};

void InstallAndroidServices();  // installs a fresh AndroidServices as the process's plug-ins

}  // namespace android
