// The desktop stand-in for the services plug-ins (rating prompt, game services, analytics,
// interstitial ads): it shows nothing and records every call it gets, as a log line and as a
// {"kind":"plugin","plugin":...,"op":...,"args":[...]} event, so runs and tests can see what
// the game told its plug-ins.
#pragma once

#include <nlohmann/json.hpp>

#include "bridge/Services.h"

namespace desktop {

class DesktopServices : public Services {
public:
    void initRatingPrompt() override { record("rating", "init"); }
    void setRatingTitle(const std::string& t) override { record("rating", "setTitle", {t}); }
    void setRatingMessage(const std::string& t) override { record("rating", "setMessage", {t}); }
    void setRatingCancelButtonTitle(const std::string& t) override { record("rating", "setCancelButtonTitle", {t}); }
    void setRatingRateButtonTitle(const std::string& t) override { record("rating", "setRateButtonTitle", {t}); }
    void setRatingRateLaterButtonTitle(const std::string& t) override { record("rating", "setRateLaterButtonTitle", {t}); }
    void initGameServices() override { record("gameServices", "init"); }
    void signIn() override { record("gameServices", "signIn"); }
    void showLeaderboard(const std::string& name) override { record("gameServices", "showLeaderboard", {name}); }
    void submitScore(const std::string& board, int score) override { record("gameServices", "submitScore", {board, score}); }
    void showAchievements() override { record("gameServices", "showAchievements"); }
    void unlockAchievement(const std::string& name) override { record("gameServices", "unlockAchievement", {name}); }
    void incrementAchievement(const std::string& name, int steps) override {
        record("gameServices", "incrementAchievement", {name, steps});
    }
    void logScreen(const std::string& name) override { record("analytics", "logScreen", {name}); }
    void dispatchHits() override { record("analytics", "dispatch"); }
    void setInterstitialListener(InterstitialListener* l) override {
        listener_ = l;
        record("interstitial", "setListener");
    }

    InterstitialListener* interstitialListener() const { return listener_; }  // the registered one, or null

private:
    static void record(const char* plugin, const char* op, nlohmann::json args = nlohmann::json::array());
    InterstitialListener* listener_ = nullptr;
};

// Installs a new DesktopServices as the process's plug-ins and returns it (owned by the install).
DesktopServices& InstallDesktopServices();

}  // namespace desktop
