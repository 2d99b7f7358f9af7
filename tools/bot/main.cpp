// grillvane-bot: the bot player on the command line.
//
//   grillvane-bot [--full] [--days N] [--seed N] [--data-dir DIR] [--quiet]
//
// Without --full it plays N career days (default 3), one time-attack game won and one creator
// round; with --full the whole career year until December 31 is won, then time attack until
// five games are won, then the creator. It prints one line per day (unless --quiet) and a
// summary with the game seconds played per wall second and the peak memory. The exit status
// is 1 when an invariant broke, 2 on bad options, 4 when the game ran out of memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bot_player.h"

namespace {

int usage() {
    std::cerr << "usage: grillvane-bot [--full] [--days N] [--seed N] [--data-dir DIR] [--quiet]\n";
    return 2;
}

bool number(const char* s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s, &end, 10);
    return end && *end == '\0' && end != s && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    bot::Options o;
    o.timeAttackWins = 1;
    o.creatorRounds = 1;
    bool quiet = false, keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long n = 0;
        if (a == "--full") {
            o.fullYear = true;
            o.timeAttackWins = 5;
            o.creatorRounds = 3;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--days" && i + 1 < argc && number(argv[i + 1], n) && n > 0) {
            o.careerDays = int(n);
            ++i;
        } else if (a == "--seed" && i + 1 < argc && number(argv[i + 1], n)) {
            o.seed = std::uint64_t(n);
            ++i;
        } else if (a == "--data-dir" && i + 1 < argc) {
            o.dataDir = argv[++i];
            keep = true;
        } else {
            return usage();
        }
    }
    namespace fs = std::filesystem;
    if (o.dataDir.empty()) {
        // A fresh install in a folder of its own; on tmpfs when there is one, so that the
        // figure measures the game rather than the disk's flushes.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        o.dataDir = (base / ("grillvane-bot-" + std::to_string(::getpid()))).string();
        fs::remove_all(o.dataDir);
    }
    if (!quiet) o.progress = [](const std::string& line) { std::cout << line << "\n"; };

    bot::Report r;
    {
        try {
            bot::Player player(o);
            r = player.run();
        } catch (const std::bad_alloc&) {
            // The game ran out of memory; the player's runtime has committed what it won.
            std::fputs("grillvane-bot: out of memory; the run ends, its progress saved\n", stderr);
            return 4;
        }
    }
    if (!keep) {
        std::error_code ec;
        fs::remove_all(o.dataDir, ec);
    }
    std::printf("career: %d days played (%d won, %d lost), reached %s%s; %d calendar visits, %d replays, %d pauses, %d relaunches\n",
                r.daysPlayed, r.daysWon, r.daysLost, r.reached.str().c_str(), r.yearDone ? ", December 31 won" : "",
                r.calendarVisits, r.replays, r.pauses, r.relaunches);
    std::printf("time attack: %d games, %d won; creator: %d burgers, %d sides, %d redos, %d photos, %d bells; %d orders served\n",
                r.timeAttackGames, r.timeAttackWins, r.creatorBurgers, r.creatorSides, r.redos, r.photos, r.bells, r.ordersServed);
    std::printf("%.0f game seconds in %.2f wall seconds: %.0fx real time; peak memory %.1f MiB (ru_maxrss %.1f MiB)\n",
                r.gameSeconds, r.wallSeconds, r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0.0,
                r.peakResidentKiB / 1024.0, r.maxRssKiB / 1024.0);
    for (const auto& f : r.failures) std::printf("FAILED %s\n", f.c_str());
    return r.failures.empty() ? 0 : 1;
}
