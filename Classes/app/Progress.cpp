// Stored progress: first run, launch load, targets and the per-day record.
#include "app/Progress.h"

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

void writeIntAndFlush(std::string_view key, int value) {
    engine::store().setIntegerForKey(key, value);
    engine::store().flush();
}

}  // namespace

// All first-run values are one commit: a first launch killed part way leaves either a fresh
// store or a whole first-run career, never the first-run marker without a position.
void WriteFirstRunValues() {
    engine::SettingsStore& store = engine::store();
    store.setBoolForKey(kIasAppLoadeFirstTime, true);
    store.setIntegerForKey(kWhichMonth, 1);
    store.setIntegerForKey(kWhichDate, 1);
    store.setIntegerForKey(kWhichDay, 1);
    store.setIntegerForKey(kTimerModeCount, 0);
    store.setBoolForKey(DayKey(kDateFill, 1, 1), true);
    store.setBoolForKey(DayKey(kTapDateData, 1, 1), true);
    for (const char* tally : {kTotalMixburgerDrink, kTotalMoney, kTotalBurger, kTotalPopkon, kTotalDrink,
                              kTotalIceCream, kTotalGetMoney, kTotalCoin})
        store.setIntegerForKey(DayKey(tally, 1, 1), 0);
    store.setIntegerForKey(DayKey(kTotalTaskMoney, 1, 1), 100);
    store.flush();
}

void LoadCareerPosition() {
    const engine::SettingsStore& store = engine::store();
    TimerModeCount = store.getIntegerForKey(kTimerModeCount);
    WhichMonth = store.getIntegerForKey(kWhichMonth);
    WhichDate = store.getIntegerForKey(kWhichDate);
    WhichDay = store.getIntegerForKey(kWhichDay);
    engine::log("TimerModeCount :%d", TimerModeCount);
    engine::log("Month :%d", WhichMonth);
    engine::log("Date :%d", WhichDate);
    engine::log("Day :%d", WhichDay);
}

bool SetTargetForDate(int month, int date) {
    const std::optional<int> target = TargetForDate(date);
    if (!target) return false;
    TotalTaskMoney = *target;
    engine::store().setIntegerForKey(DayKey(kTotalTaskMoney, month, date), TotalTaskMoney);
    return true;
}

TallyFallback TallyFallbackForDate(int month, int date) {
    return engine::store().getBoolForKey(DayKey(kTapDateData, month, date)) ? TallyFallback::Globals
                                                                            : TallyFallback::Zero;
}

DayRecord readDayRecord(int month, int date, TallyFallback fallback) {
    const engine::SettingsStore& store = engine::store();
    const bool globals = fallback == TallyFallback::Globals;
    auto tally = [&](const char* format, int global) {
        return store.getIntegerForKey(DayKey(format, month, date), globals ? global : 0);
    };
    DayRecord r;
    r.taskMoney = store.getIntegerForKey(DayKey(kTotalTaskMoney, month, date), TotalTaskMoney);
    r.mixburgerDrink = tally(kTotalMixburgerDrink, TotalMixburgerDrink);
    r.money = tally(kTotalMoney, TotalMoney);
    r.burger = tally(kTotalBurger, TotalBurger);
    r.popkon = tally(kTotalPopkon, TotalPopkon);
    r.drink = tally(kTotalDrink, TotalDrink);
    r.iceCream = tally(kTotalIceCream, TotalIceCream);
    r.getMoney = tally(kTotalGetMoney, TotalGetMoney);
    r.coin = tally(kTotalCoin, TotalCoin);
    return r;
}

void writeDayRecord(int month, int date) {
    writeIntAndFlush(DayKey(kTotalMixburgerDrink, month, date), TotalMixburgerDrink);
    writeIntAndFlush(DayKey(kTotalMoney, month, date), TotalMoney);
    writeIntAndFlush(DayKey(kTotalBurger, month, date), TotalBurger);
    writeIntAndFlush(DayKey(kTotalPopkon, month, date), TotalPopkon);
    writeIntAndFlush(DayKey(kTotalDrink, month, date), TotalDrink);
    writeIntAndFlush(DayKey(kTotalIceCream, month, date), TotalIceCream);
    writeIntAndFlush(DayKey(kTotalGetMoney, month, date), TotalGetMoney);
    writeIntAndFlush(DayKey(kTotalCoin, month, date), TotalCoin);
    writeIntAndFlush(DayKey(kTotalTaskMoney, month, date), TotalTaskMoney);
}
