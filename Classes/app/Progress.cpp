// Stored progress: first run, launch load and repair, targets and the per-day record.
#include "app/Progress.h"

#include <string>
#include <utility>
#include <vector>

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

// The first-run values, in their order of writes.
std::vector<std::pair<std::string, engine::StoreValue>> firstRunValues() {
    std::vector<std::pair<std::string, engine::StoreValue>> v = {
        {kIasAppLoadeFirstTime, true}, {kWhichMonth, 1}, {kWhichDate, 1}, {kWhichDay, 1}, {kTimerModeCount, 0},
        {DayKey(kDateFill, 1, 1).c_str(), true}, {DayKey(kTapDateData, 1, 1).c_str(), true},
    };
    for (const char* tally : {kTotalMixburgerDrink, kTotalMoney, kTotalBurger, kTotalPopkon, kTotalDrink,
                              kTotalIceCream, kTotalGetMoney, kTotalCoin})
        v.emplace_back(DayKey(tally, 1, 1).c_str(), 0);
    v.emplace_back(DayKey(kTotalTaskMoney, 1, 1).c_str(), 100);
    return v;
}

void set(engine::SettingsStore& store, const std::string& key, const engine::StoreValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) store.setBoolForKey(key, *b);
    else store.setIntegerForKey(key, std::get<int>(value));
}

CareerPosition readPosition(const engine::SettingsStore& store) {
    return {store.getIntegerForKey(kWhichMonth), store.getIntegerForKey(kWhichDate), store.getIntegerForKey(kWhichDay)};
}

}  // namespace

// All first-run values are one commit: a first launch killed part way leaves either a fresh
// store or a whole first-run career, never the first-run marker without a position.
void WriteFirstRunValues() {
    engine::SettingsStore& store = engine::store();
    for (const auto& [key, value] : firstRunValues()) set(store, key, value);
    store.flush();
}

void LoadCareerPosition() {
    engine::SettingsStore& store = engine::store();
    bool mended = false;
    // A first run from an older build wrote and flushed its values one by one, marker first;
    // killed part way, it left the marker with only some of them.
    for (const auto& [key, value] : firstRunValues()) {
        if (store.contains(key)) continue;
        set(store, key, value);
        mended = true;
    }
    const CareerPosition stored = readPosition(store);
    const CareerPosition p = RepairedCareerPosition(stored);
    const DayKey reached(kDateFill, p.month, p.date);
    if (!(p == stored) || !store.getBoolForKey(reached)) {
        engine::log("career: the stored position %d/%d (day %d) is mended to %d/%d (day %d)", stored.month,
                    stored.date, stored.day, p.month, p.date, p.day);
        store.setIntegerForKey(kWhichMonth, p.month);
        store.setIntegerForKey(kWhichDate, p.date);
        store.setIntegerForKey(kWhichDay, p.day);
        store.setBoolForKey(reached, true);
        mended = true;
    }
    if (mended) store.flush();

    TimerModeCount = store.getIntegerForKey(kTimerModeCount);
    WhichMonth = p.month;
    WhichDate = p.date;
    WhichDay = p.day;
    engine::log("TimerModeCount :%d", TimerModeCount);
    engine::log("Month :%d", WhichMonth);
    engine::log("Date :%d", WhichDate);
    engine::log("Day :%d", WhichDay);
}

CareerPosition StoredCareerPosition() { return RepairedCareerPosition(readPosition(engine::store())); }

bool SetTargetForDate(int month, int date) {
    const std::optional<int> target = TargetForDate(date);
    if (!target) return false;
    TotalTaskMoney = *target;
    engine::store().setIntegerForKey(DayKey(kTotalTaskMoney, month, date), TotalTaskMoney);
    return true;
}

DayRecord readDayRecord(int month, int date) {
    const engine::SettingsStore& store = engine::store();
    auto tally = [&](const char* format) { return store.getIntegerForKey(DayKey(format, month, date)); };
    DayRecord r;
    r.taskMoney = store.getIntegerForKey(DayKey(kTotalTaskMoney, month, date), TargetForDate(date).value_or(TotalTaskMoney));
    r.mixburgerDrink = tally(kTotalMixburgerDrink);
    r.money = tally(kTotalMoney);
    r.burger = tally(kTotalBurger);
    r.popkon = tally(kTotalPopkon);
    r.drink = tally(kTotalDrink);
    r.iceCream = tally(kTotalIceCream);
    r.getMoney = tally(kTotalGetMoney);
    r.coin = tally(kTotalCoin);
    return r;
}

// A date keeps its best day: a replay that earns less never takes a better record away.
bool writeDayRecord(int month, int date) {
    engine::SettingsStore& store = engine::store();
    const DayKey earned(kTotalGetMoney, month, date);
    if (store.contains(earned) && TotalGetMoney < store.getIntegerForKey(earned)) return false;
    store.setIntegerForKey(DayKey(kTotalMixburgerDrink, month, date), TotalMixburgerDrink);
    store.setIntegerForKey(DayKey(kTotalMoney, month, date), TotalMoney);
    store.setIntegerForKey(DayKey(kTotalBurger, month, date), TotalBurger);
    store.setIntegerForKey(DayKey(kTotalPopkon, month, date), TotalPopkon);
    store.setIntegerForKey(DayKey(kTotalDrink, month, date), TotalDrink);
    store.setIntegerForKey(DayKey(kTotalIceCream, month, date), TotalIceCream);
    store.setIntegerForKey(earned, TotalGetMoney);
    store.setIntegerForKey(DayKey(kTotalCoin, month, date), TotalCoin);
    store.setIntegerForKey(DayKey(kTotalTaskMoney, month, date), TotalTaskMoney);
    return true;
}
