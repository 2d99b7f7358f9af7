// The progress watch; see progress_watch.h.
#include "progress_watch.h"

#include "engine/store.h"

namespace bot {

// Builds the 372 key strings once, so that a look at the store after each frame makes none. The
// slot (m - 1) * 31 + d - 1 must stay the one record() works out: 3/14 is slot 75 in both.
ProgressWatch::ProgressWatch() {
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            keys_[std::size_t((m - 1) * 31 + d - 1)] = "TotalGetMoney_" + std::to_string(m) + "_" + std::to_string(d);
    // The same -1 that record() reads for a missing key, so a date never stored compares equal and
    // stays quiet, while a stored 0 already counts as a record that may not vanish.
    best_.fill(-1);
}

void ProgressWatch::position(const engine::SettingsStore& store, std::vector<std::string>& broken) {
    const int day = store.getIntegerForKey("WhichDay");
    // After a fall the high mark stays where it was, so the same fall is reported again on each
    // call until the stored day is back at the mark.
    if (day < furthestDay_)
        broken.push_back("the stored career moved back from day " + std::to_string(furthestDay_) + " to day " +
                         std::to_string(day) + " (" + std::to_string(store.getIntegerForKey("WhichMonth")) + "/" +
                         std::to_string(store.getIntegerForKey("WhichDate")) + ")");
    else
        furthestDay_ = day;
}

void ProgressWatch::record(const engine::SettingsStore& store, int month, int date, std::vector<std::string>& broken) {
    // Keeps the index inside the arrays; a month or date off the calendar is passed over without a
    // report.
    if (month < 1 || month > 12 || date < 1 || date > 31) return;
    const std::size_t i = std::size_t((month - 1) * 31 + date - 1);
    const int earned = store.getIntegerForKey(keys_[i], -1);
    if (earned < best_[i])
        broken.push_back("the stored record of " + std::to_string(month) + "/" + std::to_string(date) + " fell from " +
                         std::to_string(best_[i]) + " to " + (earned < 0 ? std::string("nothing") : std::to_string(earned)));
    else
        best_[i] = earned;
}

std::vector<std::string> ProgressWatch::afterFrame(const engine::SettingsStore& store, int month, int date) {
    std::vector<std::string> broken;
    position(store, broken);
    record(store, month, date, broken);
    return broken;
}

std::vector<std::string> ProgressWatch::everyRecord(const engine::SettingsStore& store) {
    std::vector<std::string> broken;
    position(store, broken);
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) record(store, m, d, broken);
    return broken;
}

}  // namespace bot
