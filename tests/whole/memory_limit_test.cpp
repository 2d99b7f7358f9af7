// The game under a limit on its address space (ulimit -v): wherever memory runs out, it plays on
// without the picture it could not make, or ends with a word and what it won committed.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../support/child_process.h"
#include "../support/sanitizer.h"
#include "bot_player.h"
#include "whole_support.h"

namespace {

using namespace whole;

// The address space this process holds now, in bytes.
rlim_t addressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoll(line.substr(7))) * 1024;
    return 0;
}

// Lets the process grow by `headroom` bytes at most from what it holds now.
void limitTo(rlim_t headroom) {
    const rlimit lim{addressSpace() + headroom, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(126);
}

struct Limit {
    const char* name;
    int mib;  // the address space the runner may hold, all of it; or what a career may grow by
    // Whether memory runs short there whatever the threads do. Above about 70 MiB it mostly does,
    // but not always: how much the decoders hold at once depends on how they are scheduled.
    bool surelyShort = false;
};

class MemoryLimit : public ::testing::TestWithParam<Limit> {};

INSTANTIATE_TEST_SUITE_P(Headroom, MemoryLimit,
                         ::testing::Values(Limit{"Mib70", 70, true}, Limit{"Mib80", 80}, Limit{"Mib90", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runner itself, held to the limit from its start: it plays the splash and the main menu and
// quits, or ends with its word when memory runs out; never a crash.
TEST_P(MemoryLimit, TheRunnerEndsWithAWordWhenMemoryRunsOut) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
    TempDir dir("memory-runner");
    const rlim_t limit = rlim_t(GetParam().mib) << 20;
    Game g({"--headless", "--script", "-", "--seed", "4", "--data-dir", dir.str("data")}, {}, {}, [limit] {
        const rlimit lim{limit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(126);
    });
    g.send("wait 3.5");
    g.send("scene");
    g.send("quit");
    g.closeInput();
    const int code = g.waitFor(120);
    const std::string err = g.stderrText();
    EXPECT_TRUE(code == 0 || code == 4) << "exit " << code << ":\n" << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
    if (GetParam().surelyShort) {
        EXPECT_TRUE(err.find("Out of memory") != std::string::npos || err.find("out of memory") != std::string::npos)
            << "memory never ran short under the limit:\n" << err;
    }
    if (code == 4) {
        EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
    }
}

// A career the bot plays in a child that may grow only by `mib` MiB from where it stands (three
// days, a time-attack game and the creator, as far as memory lets it get): it never crashes, and
// every day it won is in the store.
class CareerShortOfMemory : public ::testing::TestWithParam<Limit> {};
INSTANTIATE_TEST_SUITE_P(Headroom, CareerShortOfMemory,
                         ::testing::Values(Limit{"Mib40", 40}, Limit{"Mib60", 60}, Limit{"Mib80", 80}, Limit{"Mib120", 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CareerShortOfMemory, NeverCrashesAndKeepsEveryWonDay) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
    TempDir dir("memory");
    const std::string data = dir.str("data");
    const testsupport::ChildEnd end = testsupport::runInChild([&](int fd) {
        bot::Options o;
        o.dataDir = data;
        o.seed = 9;
        o.careerDays = 3;
        o.loseEvery = 0;
        o.timeAttackWins = 1;
        o.creatorRounds = 1;
        o.progress = [fd](const std::string& line) { testsupport::tellParent(fd, line + "\n"); };
        limitTo(rlim_t(GetParam().mib) << 20);
        try {
            bot::Player player(o);
            player.run();
        } catch (const std::bad_alloc&) {
            ::_exit(4);  // out of memory: the player's runtime committed what it won on its way out
        }
    });
    const std::string& said = end.said;
    ASSERT_TRUE(end.exited()) << "the game crashed (signal " << end.signal() << ") after:\n" << said;

    // Every career day the bot won ("won  M/D (day N): ...") is in the store, and the career
    // stands beyond it.
    engine::SettingsStore s(data + "/settings.sqlite");
    std::istringstream lines(said);
    int won = 0;
    for (std::string line; std::getline(lines, line);) {
        int month = 0, date = 0, day = 0;
        if (std::sscanf(line.c_str(), "won %d/%d (day %d)", &month, &date, &day) != 3) continue;
        ++won;
        const std::string record = "TotalGetMoney_" + std::to_string(month) + "_" + std::to_string(date);
        EXPECT_GE(s.getIntegerForKey(record), 100) << line;
        EXPECT_GT(s.getIntegerForKey("WhichDay"), day) << line;
    }
    std::printf("[ info ] %d MiB of headroom: exit %d, %d career days won\n", GetParam().mib, end.code(), won);
}

}  // namespace
