// The whole game played by the bot player (tools/bot), in a child process of its own so that
// its peak memory is its own: the career until December 31 is won (a day in seven lost on
// purpose, calendar visits, replays, pauses and relaunches on the way), five time-attack games
// won, three creator rounds. Counters:
//   game_s_per_wall_s   simulated game seconds per wall second (target: 500 or more)
//   game_s, days        what was played
//   peak_MiB            ru_maxrss of the child (target: under 150 MB)
//   failures            invariants the bot found broken (0)
// WholeGame/StoreOnTmpfs keeps the store on /dev/shm (the game's own cost); WholeGame/StoreOnDisk
// in the temp folder, where every flush waits for the disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bot_player.h"

namespace {

namespace fs = std::filesystem;

struct Figures {
    double gameSeconds = 0, wallSeconds = 0;
    int days = 0, failures = 0, orders = 0;
};

void wholeGame(benchmark::State& state, bool onTmpfs) {
    const fs::path base = onTmpfs && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    for (auto _ : state) {
        const fs::path dir = base / ("grillvane-whole-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            bot::Options o;
            o.dataDir = dir.string();
            o.fullYear = true;
            o.timeAttackWins = 5;
            o.creatorRounds = 3;
            Figures f;
            {
                bot::Player player(o);
                const bot::Report r = player.run();
                f = {r.gameSeconds, r.wallSeconds, r.daysPlayed, int(r.failures.size()), r.ordersServed};
                for (const auto& line : r.failures) std::fprintf(stderr, "whole game: %s\n", line.c_str());
            }
            const bool ok = ::write(fds[1], &f, sizeof f) == sizeof f;
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        Figures f;
        const bool got = ::read(fds[0], &f, sizeof f) == sizeof f;
        ::close(fds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the bot's run did not finish");
            return;
        }
        state.SetIterationTime(f.wallSeconds);
        state.counters["game_s_per_wall_s"] = f.gameSeconds / f.wallSeconds;
        state.counters["game_s"] = f.gameSeconds;
        state.counters["days"] = f.days;
        state.counters["orders"] = f.orders;
        state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
        state.counters["failures"] = f.failures;
    }
}

BENCHMARK_CAPTURE(wholeGame, StoreOnTmpfs, true)->Name("WholeGame/StoreOnTmpfs")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(wholeGame, StoreOnDisk, false)->Name("WholeGame/StoreOnDisk")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
