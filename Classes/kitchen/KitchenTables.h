// The kitchen's own tables: shift-clock presets, what a served order pays, how much of the
// filling pool an order may shuffle, the side list, the order card layout, the guide arrow's
// stops and the counter's slots. Pure data and small lookups; the career and the time-attack
// kitchens both read them. The ingredients themselves are in Catalogue.h.
#pragma once

#include <array>
#include <optional>

#include "engine/types.h"
#include "kitchen/CounterObjects.h"

namespace kitchen {

// --- order kinds ---
inline constexpr int kBurgerOnly = 1;
inline constexpr int kSideOnly = 2;
inline constexpr int kBurgerAndSide = 3;

// --- shift clock ---
// Digits d0 d1 : d2 d3 (minutes, seconds).
using ClockDigits = std::array<int, 4>;

struct ClockPreset {
    int target;
    ClockDigits digits;
};
// The day's target presets the clock. The career uses the first five rows; time attack all of
// them, and 02:00 for any target of 200 and above.
inline constexpr std::array<ClockPreset, 10> kClockPresets = {{
    {100, {0, 0, 5, 5}}, {110, {0, 1, 0, 0}}, {120, {0, 1, 0, 5}}, {130, {0, 1, 1, 0}},
    {140, {0, 1, 1, 5}}, {150, {0, 1, 2, 0}}, {160, {0, 1, 2, 5}}, {170, {0, 1, 3, 0}},
    {180, {0, 1, 4, 0}}, {190, {0, 1, 5, 0}},
}};
inline constexpr int kCareerHighestTarget = 140;
inline constexpr int kLongestClockTarget = 200;
inline constexpr ClockDigits kLongestClock = {0, 2, 0, 0};

enum class ClockTable { Career, TimeAttack };

// The preset for a target; a target the table does not name leaves the clock at 00:00.
constexpr ClockDigits ClockPresetFor(int target, ClockTable table) {
    if (table == ClockTable::TimeAttack && target >= kLongestClockTarget) return kLongestClock;
    for (const ClockPreset& p : kClockPresets) {
        if (table == ClockTable::Career && p.target > kCareerHighestTarget) break;
        if (p.target == target) return p.digits;
    }
    return {0, 0, 0, 0};
}

// The time-attack target, by the number of games won (the stored count alone): 100 for the
// first five (0 to 4), then 10 more for every five games won (110 from 5, 120 from 10, ...);
// a count below 0 counts as 0, and a target past the int range stays at its top. The clock
// follows it by the time-attack table.
constexpr int TimeAttackTarget(int gamesWon) {
    const long long target = 100 + 10LL * ((gamesWon < 0 ? 0 : gamesWon) / 5);
    return target > 2147483647LL ? 2147483647 : static_cast<int>(target);
}

// --- pay ---
struct Credit {
    int score;  // SCORE
    int coin;   // TotalCoin
    int money;  // TotalMoney
    constexpr bool operator==(const Credit&) const = default;
};

// By the patience left when the order is served: 90 % and more, 70 % and more, below 70 %.
constexpr Credit CreditFor(int orderKind, float patiencePercent) {
    constexpr Credit table[3][3] = {
        {{10, 5, 7}, {7, 3, 5}, {4, 2, 3}},    // burger
        {{8, 3, 5}, {6, 2, 3}, {3, 1, 2}},     // side
        {{15, 8, 10}, {12, 5, 7}, {6, 3, 4}},  // burger and side
    };
    if (orderKind < kBurgerOnly || orderKind > kBurgerAndSide) return {0, 0, 0};
    const int band = patiencePercent >= 90.0f ? 0 : patiencePercent >= 70.0f ? 1 : 2;
    return table[orderKind - 1][band];
}
inline constexpr float kFullPatience = 100.0f;  // time attack pays every order as if served at once

// --- the filling pool ---
// Career: how many pool entries (from entry 1) a new order shuffles, by the day of the year.
constexpr int CareerShuffleSpan(int whichDay, int orderKind) {
    struct Row { int upToDay, burgerOnly, burgerAndSide; };
    constexpr Row rows[] = {{20, 3, 2}, {30, 4, 3}, {40, 5, 4}, {60, 6, 5},
                            {80, 7, 6}, {90, 8, 7}, {110, 9, 8}};
    for (const Row& r : rows)
        if (whichDay <= r.upToDay) return orderKind == kBurgerOnly ? r.burgerOnly : r.burgerAndSide;
    return orderKind == kBurgerOnly ? 10 : 9;
}
inline constexpr int kPoolSize = 15;  // entries 1..10 are used; 0 and 11..14 stay 0

// --- sides ---
// The career's sides in the order they become usable; a day allows the first few.
inline constexpr std::array<int, 6> kSideList = {18, 17, 14, 13, 16, 15};
constexpr int CareerSidesOnDay(int whichDay) {
    if (whichDay > 120) return 6;
    if (whichDay > 100) return 5;
    if (whichDay > 70) return 4;
    if (whichDay > 50) return 3;
    if (whichDay > 6) return 2;
    return 1;
}

// --- the order card (x positions get 2 x I5Width added) ---
inline constexpr int kOrderIconCount = 6;
inline constexpr float kBurgerColumnX[2] = {879.0f, 825.0f};  // burger only, burger and side
inline constexpr float kBottomBunIconY = 486.0f;
inline constexpr float kFillingIconY0 = 531.0f;                // first filling; 45 apart
inline constexpr float kFillingIconStep = 45.0f;
inline constexpr float kTopBunIconY[3] = {586.0f, 631.0f, 676.0f};  // by filling count 1..3
inline constexpr engine::Vec2 kSideOnlyIcon = {884.0f, 610.0f};     // icon 3
inline constexpr engine::Vec2 kSideIcon = {965.0f, 613.0f};         // icon 6, burger and side
inline constexpr engine::Vec2 kOrderPanel = {880.0f, 598.0f};
inline constexpr engine::Vec2 kPatienceBar = {879.0f, 446.0f};
inline constexpr float kPatienceSeconds = 15.0f;

// --- the guide arrow ---
inline constexpr int kArrowTag = 301;
inline constexpr float kArrowX = 700.0f;
inline constexpr float kArrowStartY = 495.0f;    // points at the bottom bun
inline constexpr float kArrowAfterBunY = 540.0f;
// After the 1st, 2nd, 3rd and 4th filling.
inline constexpr float kArrowAfterFillingY[4] = {585.0f, 630.0f, 675.0f, 720.0f};
inline constexpr float kArrowWiggle = 20.0f;
inline constexpr float kArrowWiggleSeconds = 0.5f;

// --- the counter: tags and places shared with the creator (kitchen/CounterObjects.h) ---
using counter::kBasePlateTag;
using counter::kFirstLayerSlot;
using counter::kFirstSideSlot;
using counter::kLastLayerSlot;
using counter::kLastSideSlot;
using counter::kTrayTag;
inline constexpr int kNoLayer = 100, kNoSide = 200;  // topLayerTag / topSideTag before the first
inline constexpr float kTopBunLift = 15.0f;

}  // namespace kitchen
