// A watch over the stored career, as a kill at any moment would leave it: the career's
// progress is only ever kept or added to, never taken back. After every step it reports:
//   - a stored career position (WhichDay, the day of the year) earlier than one stored before;
//   - a date's stored record (its money earned, TotalGetMoney_M_D) lower than one stored before.
// It remembers across relaunches on the same store. Shared by the bot player; cheap enough for
// every frame when told which date is in play (the record a day's end writes), with a look at
// every date's record now and then.
//
//   bot::ProgressWatch watch;
//   for (const std::string& broken : watch.afterFrame(store, WhichMonth, WhichDate)) ...
//   for (const std::string& broken : watch.everyRecord(store)) ...
#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

namespace bot {

class ProgressWatch {
public:
    ProgressWatch();
    // The stored position, and the record of (month, date): the date the game has in play.
    std::vector<std::string> afterFrame(const engine::SettingsStore& store, int month, int date);
    // The stored position and the record of every date of the year.
    std::vector<std::string> everyRecord(const engine::SettingsStore& store);

private:
    void position(const engine::SettingsStore& store, std::vector<std::string>& broken);
    void record(const engine::SettingsStore& store, int month, int date, std::vector<std::string>& broken);

    int furthestDay_ = 0;                           // the latest stored day of the year seen
    std::array<std::string, 12 * 31> keys_;         // "TotalGetMoney_M_D", by (month - 1) * 31 + date - 1
    std::array<int, 12 * 31> best_;                 // the highest stored earnings seen; -1 none
};

}  // namespace bot
