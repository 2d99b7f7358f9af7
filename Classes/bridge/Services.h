// The services plug-ins the game talks to: the rating prompt, game services (sign-in,
// leaderboards, achievements), analytics screen logging, and the interstitial-ad service
// whose event listener launch registers. The platform installs its implementation once at
// start (the desktop one records what it is told); until then, and on a platform without
// plug-ins, every call does nothing.
#pragma once

#include <memory>
#include <string>

// Events of the interstitial-ad service.
class InterstitialListener {
public:
    virtual ~InterstitialListener() = default;
    virtual bool shouldDisplayInterstitial(const std::string& location) = 0;  // may an ad show here?
    virtual void onAdCached(const std::string& location) = 0;
    virtual void onAdDisplayed(const std::string& location) = 0;
    virtual void onAdDismissed(const std::string& location) = 0;
    virtual void onAdClosed(const std::string& location) = 0;
    virtual void onAdClicked(const std::string& location) = 0;
    virtual void onRewardEarned(const std::string& location, int reward) = 0;
    virtual void onAdFailedToLoad(const std::string& location, int error) = 0;
    virtual void onClickRecordFailed(const std::string& location, int error) = 0;
    virtual void onConfirmation() = 0;
    virtual void onStoreCompleted() = 0;
};

class Services {
public:
    virtual ~Services() = default;
    // rating prompt
    virtual void initRatingPrompt() {}                                  // no configuration argument
    virtual void setRatingTitle(const std::string& text) {}
    virtual void setRatingMessage(const std::string& text) {}
    virtual void setRatingCancelButtonTitle(const std::string& text) {}
    virtual void setRatingRateButtonTitle(const std::string& text) {}
    virtual void setRatingRateLaterButtonTitle(const std::string& text) {}
    // game services
    virtual void initGameServices() {}
    virtual void signIn() {}
    virtual void showLeaderboard(const std::string& name) {}
    virtual void submitScore(const std::string& leaderboard, int score) {}
    virtual void showAchievements() {}
    virtual void unlockAchievement(const std::string& name) {}
    virtual void incrementAchievement(const std::string& name, int steps) {}
    // analytics
    virtual void logScreen(const std::string& name) {}
    virtual void dispatchHits() {}                                      // send what is queued
    // interstitial ads
    virtual void setInterstitialListener(InterstitialListener* listener) {}  // not owned
};

Services& services();                                   // the installed plug-ins, or ones that do nothing
void setServices(std::unique_ptr<Services> plugins);    // by the platform, once at start; null uninstalls
