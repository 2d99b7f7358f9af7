// NativeInterface: host calls, the coin purse, the services plug-ins and ScaleView.
#include "bridge/NativeInterface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/Globals.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "bridge/Services.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

// Calls `static void method(args)` of the host activity.
template <class... Args>
void callHost(const char* method, const char* signature, Args... args) {
    // The array takes its length from the argument pack, so a "()V" call passes an empty list. The
    // compiler does not compare the signature string with the arguments; change the two together.
    const std::array<engine::HostArg, sizeof...(Args)> list{engine::HostArg(args)...};
    engine::host().callStaticVoid(kHostActivityClass, method, signature, list);
}

// A text from the game; a null pointer is taken as an empty text.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// The share score as the host's long: the fraction dropped toward zero. A float beyond the
// range of a 64-bit integer saturates at its end and NaN gives 0 (casting those directly is
// undefined behaviour).
std::int64_t scoreForHost(float score) {
    // The largest 64-bit integer, 2^63 - 1, has no exact float, so the upper bound is tested
    // against 2^63 itself with >=.
    constexpr float kTwoTo63 = 9223372036854775808.0f;  // exact in float
    // Tested first because NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(score)) return 0;
    if (score >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    // Strictly less: -2^63 is itself a valid 64-bit value and may go through the cast.
    if (score < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(score);
}

// Takes the whole new balance, not a change to it; AddCoins and DeductCoins both end here, so each
// of them costs one flush.
void storeCoins(int coins) {
    engine::store().setIntegerForKey(kTotaleCoins, coins);
    engine::store().flush();
}

}  // namespace

// --- host activity ---

void NativeInterface::AddAdBanner(bool atTop) {
    // The placement is stored before the host is told, so it is on record even when the host lacks
    // the method and the call is skipped.
    engine::store().setBoolForKey(kIsBannerAdsAtTop, atTop);
    engine::store().flush();
    callHost(atTop ? "moveBannerAdAtTop" : "moveBannerAdAtBottom", "()V");
}

void NativeInterface::RemoveAdBannerIfExist() { callHost("hideBannerAd", "()V"); }

void NativeInterface::AddAdMobInterstitial() { callHost("loadAdmobFullScreen", "()V"); }

void NativeInterface::AddAdMobRewarded() { callHost("loadAdmobRewarded", "()V"); }

void NativeInterface::ShowHouseAds() { callHost("LoadHouseAd", "()V"); }

void NativeInterface::IsInPlayArea(bool inPlay) {
    // The sense turns round here: true, while playing, sends the call that forbids full screen.
    callHost(inPlay ? "DontAllowFullScreen" : "AllowFullScreen", "()V");
}

void NativeInterface::OpenURL(const char* url) {
    // Converted before logging, because passing a null pointer to %s is undefined; a null url is
    // logged and sent as an empty text.
    const std::string link = text(url);
    engine::log("%s, str : %s", "OpenURL", link.c_str());
    callHost("OpenURL", "(Ljava/lang/String;)V", link);
}

void NativeInterface::SaveImageToGallery() { callHost("saveImageToLibrary", "()V"); }

void NativeInterface::SendToBackground() { callHost("sendToBackground", "()V"); }

void NativeInterface::OpenShareActivityWithScore(float score) {
    // "J" is JNI's 64-bit long, hence the conversion: 12.9 is sent as 12 and -12.9 as -12.
    callHost("OpenShareActivityWithScore", "(J)V", scoreForHost(score));
}

void NativeInterface::ShowLoadingScreen(const char* message) {
    callHost("ShowLoadingScreen", "(Ljava/lang/String;)V", text(message));
}

void NativeInterface::DismissLoadingScreen() { callHost("DismissLoadingScreen", "()V"); }

// --- coin purse ---

int NativeInterface::GetCoins() { return engine::store().getIntegerForKey(kTotaleCoins); }

// One operand is widened before the addition, so the sum cannot wrap: 2147483647 plus 1 is held at
// 2147483647.
void NativeInterface::AddCoins(int n) { storeCoins(SaturatedInt(static_cast<long long>(GetCoins()) + n)); }

// Subtracts in 64 bits instead of calling AddCoins(-n), since negating -2147483648 would overflow
// an int.
void NativeInterface::DeductCoins(int n) { storeCoins(SaturatedInt(static_cast<long long>(GetCoins()) - n)); }

// --- services plug-ins ---

void NativeInterface::ServicesInit() {
    services().initRatingPrompt();
    services().initGameServices();
}

void NativeInterface::setReviewMassage() {
    Services& s = services();
    s.setRatingTitle("Grillvane");
    s.setRatingMessage("If you enjoy it. Rate us!! Thanx for your support");
    s.setRatingCancelButtonTitle("No Thanx");
    s.setRatingRateButtonTitle("Rate Now");
    s.setRatingRateLaterButtonTitle("Remind me Latter");
}

void NativeInterface::LoginToGameCenter() { services().signIn(); }

void NativeInterface::OpenLeaderboard(const char* name) { services().showLeaderboard(text(name)); }

// The plug-in takes the leaderboard name first and the score second, the reverse of this method's
// order.
void NativeInterface::SubmitHighScore(int score, const char* name) { services().submitScore(text(name), score); }

void NativeInterface::OpenAchievements() { services().showAchievements(); }

void NativeInterface::UnlockAchievement(const char* name) { services().unlockAchievement(text(name)); }

void NativeInterface::IncrementAchievement(const char* name, int steps) {
    services().incrementAchievement(text(name), steps);
}

void NativeInterface::GASetScreen(const char* name) {
    services().logScreen(text(name));
    // Sent after logScreen so that the view just logged is among the hits that go out.
    services().dispatchHits();
}

// --- scale ---

void NativeInterface::ScaleView() {
    engine::Scene* scene = engine::director().getRunningScene();
    if (!scene) return;
    // An unchanged ratio returns before the store is touched, so repeated reports of the same
    // scale cost neither an animation nor a flush.
    if (scene->getScaleY() == scaleRatio) return;
    scene->setAnchorPoint({0.5f, 1.0f});
    // The animation starts from full height, whatever the scene had: going from 0.8 to 1.2, it
    // jumps to 1.0 and then grows.
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo(0.5f, 1.0f, scaleRatio));
    // Stored as the animation begins, not when it ends; the value is the target ratio, which
    // applyScaleRatio puts in the global before calling this method.
    engine::store().setFloatForKey(kScaleRatio, scaleRatio);
    engine::store().flush();
}
