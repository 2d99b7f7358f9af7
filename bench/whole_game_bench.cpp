// The whole game played by the bot player (grillvane-bot --full, a process of its own so that
// its memory is its own): the career until December 31 is won (a day in seven lost on purpose,
// calendar visits, replays, pauses and relaunches on the way), five time-attack games won,
// three creator rounds. Counters:
//   game_s_per_wall_s   simulated game seconds per wall second (target: 500 or more)
//   game_s, days        what was played
//   peak_MiB            the bot's peak resident memory (target: under 150 MB)
//   failures            invariants the bot found broken (0)
// WholeGame/StoreOnTmpfs keeps the store on /dev/shm (the game's own cost); WholeGame/StoreOnDisk
// in the temp folder, where every flush waits for the disk.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void wholeGame(benchmark::State& state, bool onTmpfs) {
    const fs::path base = onTmpfs && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    for (auto _ : state) {
        const fs::path dir = base / ("grillvane-whole-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const std::string command = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen '") + GRILLVANE_BOT_BIN +
                                    "' --full --quiet --data-dir '" + dir.string() + "'";
        std::FILE* p = ::popen(command.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot start grillvane-bot");
            return;
        }
        double gameSeconds = 0, wallSeconds = 0, ratio = 0, peak = 0, maxrss = 0;
        int days = 0, won = 0, lost = 0, failures = 0;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) {
            std::sscanf(line, "career: %d days played (%d won, %d lost)", &days, &won, &lost);
            std::sscanf(line, "%lf game seconds in %lf wall seconds: %lfx real time; peak memory %lf MiB (ru_maxrss %lf MiB)",
                        &gameSeconds, &wallSeconds, &ratio, &peak, &maxrss);
            failures += std::strncmp(line, "FAILED", 6) == 0;
        }
        const int status = ::pclose(p);
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (wallSeconds <= 0) {
            state.SkipWithError("the bot's run did not finish");
            return;
        }
        state.SetIterationTime(wallSeconds);
        state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
        state.counters["game_s"] = gameSeconds;
        state.counters["days"] = days;
        state.counters["peak_MiB"] = peak;
        state.counters["failures"] = failures + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
    }
}

BENCHMARK_CAPTURE(wholeGame, StoreOnTmpfs, true)->Name("WholeGame/StoreOnTmpfs")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(wholeGame, StoreOnDisk, false)->Name("WholeGame/StoreOnDisk")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
