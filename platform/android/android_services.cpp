// The services plug-ins on Android; see android_services.h.
#include "android_services.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/host.h"
#include "engine/runtime.h"

namespace android {
namespace {

// Turns each service request into a static Java call: the methods choose a class, a method name
// and a JNI signature, and call() packs the arguments and passes them to the engine's current
// host. The only state kept here is the interstitial listener pointer.
constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kTextAndInt = "(Ljava/lang/String;I)V";

// The signature is not checked against Args here, so each caller must keep the two in step.
// Nothing is returned, so a caller cannot tell whether the Java method ran.
template <class... Args>
void call(const char* cls, const char* method, const char* signature, Args... args) {
    // With no arguments this is an empty array, which matches "()V".
    const std::array<engine::HostArg, sizeof...(Args)> list{engine::HostArg(args)...};
    engine::host().callStaticVoid(cls, method, signature, list);
}

}  // namespace

void AndroidServices::initRatingPrompt() { call(kRatingPromptClass, "init", "()V"); }
void AndroidServices::setRatingTitle(const std::string& text) { call(kRatingPromptClass, "setTitle", kText, text); }
void AndroidServices::setRatingMessage(const std::string& text) { call(kRatingPromptClass, "setMessage", kText, text); }
void AndroidServices::setRatingCancelButtonTitle(const std::string& text) {
    call(kRatingPromptClass, "setCancelButtonTitle", kText, text);
}
void AndroidServices::setRatingRateButtonTitle(const std::string& text) {
    call(kRatingPromptClass, "setRateButtonTitle", kText, text);
}
void AndroidServices::setRatingRateLaterButtonTitle(const std::string& text) {
    call(kRatingPromptClass, "setRateLaterButtonTitle", kText, text);
}

void AndroidServices::initGameServices() { call(kGameServicesClass, "init", "()V"); }
void AndroidServices::signIn() { call(kGameServicesClass, "signIn", "()V"); }
void AndroidServices::showLeaderboard(const std::string& name) { call(kGameServicesClass, "showLeaderboard", kText, name); }
void AndroidServices::submitScore(const std::string& leaderboard, int score) {
    // The cast pins the argument to the 32-bit integer that "I" in the signature stands for.
    call(kGameServicesClass, "submitScore", kTextAndInt, leaderboard, std::int32_t(score));
}
void AndroidServices::showAchievements() { call(kGameServicesClass, "showAchievements", "()V"); }
void AndroidServices::unlockAchievement(const std::string& name) { call(kGameServicesClass, "unlockAchievement", kText, name); }
void AndroidServices::incrementAchievement(const std::string& name, int steps) {
    call(kGameServicesClass, "incrementAchievement", kTextAndInt, name, std::int32_t(steps));
}

void AndroidServices::logScreen(const std::string& name) { call(kAnalyticsClass, "logScreen", kText, name); }
void AndroidServices::dispatchHits() { call(kAnalyticsClass, "dispatchHits", "()V"); }

void AndroidServices::setInterstitialListener(InterstitialListener* listener) {
    // Stored before the call, so interstitialListener() already gives the new value while the host
    // is being told. Null unregisters and sends false. The pointer is not owned, so pass null
    // before destroying the listener.
    listener_ = listener;
    call(kInterstitialsClass, "setListener", "(Z)V", listener != nullptr);
}

// The new object starts with no interstitial listener; one set on an earlier instance is not
// carried over. StartGame calls this after setting the endpoint and before launch, so services
// used during launch have both in place.
void InstallAndroidServices() { setServices(std::make_unique<AndroidServices>()); }

}  // namespace android
