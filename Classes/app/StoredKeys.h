// Every key of the stored progress, in one place. Scalar keys are names; per-day keys are
// formats filled with the month first and the date second ("DateFill_%d_%d" for month 3,
// date 14 is DateFill_3_14). Build a per-day key with DayKey.
#pragma once

#include <cstdio>
#include <string_view>

// --- scalar keys ---
inline constexpr const char* kIasAppLoadeFirstTime = "IasAppLoadeFirstTime";  // bool: first-run values exist
inline constexpr const char* kWhichMonth = "WhichMonth";                      // int: career month
inline constexpr const char* kWhichDate = "WhichDate";                        // int: career date
inline constexpr const char* kWhichDay = "WhichDay";                          // int: career day of the year
inline constexpr const char* kTimerModeCount = "TimerModeCount";              // int: won time-attack games
inline constexpr const char* kIsBannerAdsAtTop = "isBannerAdsAtTop";          // bool: last banner placement asked
inline constexpr const char* kScaleRatio = "ScaleRatio";                      // float: last scale from the host
inline constexpr const char* kTotaleCoins = "TotaleCoins";                    // int: the bridge's coin purse
inline constexpr const char* kIsSoundOn = "isSoundOn";                        // bool: the sound switch; missing = on
inline constexpr const char* kTimeAttackRuleSeen = "timeAttackRuleSeen";    // bool: the time-attack rule card was put away once (the first time-attack game shows it until then)
inline constexpr const char* kHowToPlaySeen = "howToPlaySeen";                // bool: the how-to-play card was put away once (the first career day shows it until then)
// The desktop window as the player left it (kept by the desktop host; a phone has none):
inline constexpr const char* kWindowX = "windowX";                    // int: its frame's left edge on the screen
inline constexpr const char* kWindowY = "windowY";                    // int: its frame's top edge
inline constexpr const char* kWindowWidth = "windowWidth";            // int: its inside's width in pixels
inline constexpr const char* kWindowHeight = "windowHeight";          // int: its inside's height
inline constexpr const char* kWindowFullScreen = "windowFullScreen";  // bool: full screen (the four above: the window it goes back to)

// --- per-day record formats, (month, date) ---
inline constexpr const char* kDateFill = "DateFill_%d_%d";                        // bool: date reached
inline constexpr const char* kTapDateData = "TapDateData_%d_%d";                  // bool: set by the advance for the new date - 1; no longer read
inline constexpr const char* kTotalTaskMoney = "TotalTaskMoney_%d_%d";            // int: the date's money target
inline constexpr const char* kTotalMixburgerDrink = "TotalMixburgerDrink_%d_%d";  // int: orders served
inline constexpr const char* kTotalMoney = "TotalMoney_%d_%d";                    // int: money tally
inline constexpr const char* kTotalBurger = "TotalBurger_%d_%d";                  // int: burgers served
inline constexpr const char* kTotalPopkon = "TotalPopkon_%d_%d";                  // int: popcorn served
inline constexpr const char* kTotalDrink = "TotalDrink_%d_%d";                    // int: drinks served
inline constexpr const char* kTotalIceCream = "TotalIceCream_%d_%d";              // int: ice creams served
inline constexpr const char* kTotalGetMoney = "TotalGetMoney_%d_%d";              // int: money earned that day
inline constexpr const char* kTotalCoin = "TotalCoin_%d_%d";                      // int: coins earned that day

// A per-day key formatted into a buffer on the stack (the calendar builds hundreds a frame):
//   store.getBoolForKey(DayKey(kDateFill, WhichMonth, WhichDate))
class DayKey {
public:
    DayKey(const char* format, int month, int date) {
        std::snprintf(text_, sizeof text_, format, month, date);
    }
    const char* c_str() const { return text_; }
    operator std::string_view() const { return text_; }

private:
    char text_[64];  // the longest format with two full-width ints needs 44
};
