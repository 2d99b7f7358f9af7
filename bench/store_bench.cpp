// Settings store reads as the calendar does them: a per-day key formatted into a stack buffer,
// looked up in memory. Target: < 150 ns a read, so the 372 reads of a calendar frame stay far
// below a millisecond. The flush figure is for a day's end (a dozen keys, one transaction).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store.h"

namespace {

// Writes 11 keys for each of 12 x 31 = 372 days, 4,092 in all, so lookups are timed against a
// store holding a whole year. Every month gets 31 days, real or not, which lets the readers turn a
// running day number into a key by plain division.
void fillYear(engine::SettingsStore& s) {
    char key[48];
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
            std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
            // m * 31 + d rises by one from day to day, across month ends too, so the flags
            // alternate: 1/1 gives 32, true; 1/31 gives 62, true; 2/1 gives 63, false.
            s.setBoolForKey(key, (m * 31 + d) % 2 == 0);
            for (const char* f : {"TotalMoney_%d_%d", "TotalCoin_%d_%d", "TotalBurger_%d_%d", "TotalDrink_%d_%d",
                                  "TotalPopkon_%d_%d", "TotalIceCream_%d_%d", "TotalMixburgerDrink_%d_%d",
                                  "TotalGetMoney_%d_%d", "TotalTaskMoney_%d_%d", "TapDateData_%d_%d"}) {
                std::snprintf(key, sizeof key, f, m, d);
                s.setIntegerForKey(key, m + d);
            }
        }
    }
}

void BM_StoreReadDayKey(benchmark::State& state) {
    engine::SettingsStore s("");
    fillYear(s);
    int day = 0;
    char key[32];
    for (auto _ : state) {
        // Day 0 gives month 1, day 1; day 371 gives 371 / 31 + 1 = 12 and 371 % 31 + 1 = 31.
        // Wrapping at 372 keeps every key one that fillYear wrote, so no read is a miss.
        const int m = day / 31 + 1, d = day % 31 + 1;
        day = (day + 1) % 372;
        std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
        benchmark::DoNotOptimize(s.getBoolForKey(key));
    }
}
BENCHMARK(BM_StoreReadDayKey);

// The part of a read that is the caller's formatting, for comparison.
void BM_FormatDayKeyOnly(benchmark::State& state) {
    int day = 0;
    char key[32];
    for (auto _ : state) {
        const int m = day / 31 + 1, d = day % 31 + 1;
        day = (day + 1) % 372;
        benchmark::DoNotOptimize(std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d));
        // The line above uses only the returned length; this makes the compiler treat the
        // characters in key as read too, so their writing stays in the timing.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatDayKeyOnly);

// The lookup alone, keys formatted beforehand.
void BM_StoreLookupOnly(benchmark::State& state) {
    engine::SettingsStore s("");
    fillYear(s);
    std::vector<std::string> keys;
    char key[32];
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
            keys.emplace_back(key);
        }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.getBoolForKey(keys[i]));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_StoreLookupOnly);

void BM_StoreReadCalendarFrame(benchmark::State& state) {
    engine::SettingsStore s("");
    fillYear(s);
    char key[32];
    for (auto _ : state) {
        int filled = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
                // Each true flag adds one, 186 over the year; handing the sum on after the loops
                // keeps the reads from being optimised away.
                filled += s.getBoolForKey(key);
            }
        }
        benchmark::DoNotOptimize(filled);
    }
    state.counters["reads"] = 372;
}
BENCHMARK(BM_StoreReadCalendarFrame)->Unit(benchmark::kMicrosecond);

void BM_StoreFlushDayEnd(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("store-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block destroys the store before its folder is removed.
        engine::SettingsStore s((dir / "settings.sqlite").string());
        fillYear(s);
        // Flushes the year's values before timing starts, so the first timed flush does not carry
        // them.
        s.flush();
        int n = 0;
        char key[48];
        for (auto _ : state) {
            // A new n each round means all nine keys change before every flush: the first round
            // replaces 3 + 14 = 17 with 1.
            ++n;
            for (const char* f : {"TotalMoney_%d_%d", "TotalCoin_%d_%d", "TotalBurger_%d_%d", "TotalDrink_%d_%d",
                                  "TotalPopkon_%d_%d", "TotalIceCream_%d_%d", "TotalMixburgerDrink_%d_%d",
                                  "TotalGetMoney_%d_%d", "TotalTaskMoney_%d_%d"}) {
                std::snprintf(key, sizeof key, f, 3, 14);
                s.setIntegerForKey(key, n);
            }
            benchmark::DoNotOptimize(s.flush());
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreFlushDayEnd)->Unit(benchmark::kMillisecond);

}  // namespace
