// The interstitial listener launch registers with the interstitial-ad service: it lets an ad
// show wherever the service asks and ignores every other event. Holds no data.
#pragma once

#include "bridge/Services.h"

class MyClass : public InterstitialListener {
public:
    bool shouldDisplayInterstitial(const std::string&) override { return true; }
    void onAdCached(const std::string&) override {}
    void onAdDisplayed(const std::string&) override {}
    void onAdDismissed(const std::string&) override {}
    void onAdClosed(const std::string&) override {}
    void onAdClicked(const std::string&) override {}
    void onRewardEarned(const std::string&, int) override {}
    void onAdFailedToLoad(const std::string&, int) override {}
    void onClickRecordFailed(const std::string&, int) override {}
    void onConfirmation() override {}
    void onStoreCompleted() override {}
};
