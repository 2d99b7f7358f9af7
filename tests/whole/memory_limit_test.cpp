// The game under a limit on its address space (ulimit -v): wherever memory runs out, it plays on
// without the picture it could not make, or ends with a word and what it won committed; it never
// crashes, and every day it won is in the store.
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "bot_player.h"
#include "whole_support.h"

namespace {

using namespace whole;

// The address sanitizer reserves far more address space than any limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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
    int headroomMiB;
};

class MemoryLimit : public ::testing::TestWithParam<Limit> {};

// The bot plays three career days, a time-attack game and the creator in a child held to the
// limit; what it won is then read back from the store.
TEST_P(MemoryLimit, ACareerPlayedShortOfMemoryNeverCrashesAndKeepsEveryWonDay) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
    TempDir dir("memory");
    const std::string data = dir.str("data");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        bot::Options o;
        o.dataDir = data;
        o.seed = 9;
        o.careerDays = 3;
        o.loseEvery = 0;
        o.timeAttackWins = 1;
        o.creatorRounds = 1;
        o.progress = [fd = fds[1]](const std::string& line) {
            const std::string l = line + "\n";
            if (::write(fd, l.data(), l.size()) != ssize_t(l.size())) ::_exit(3);
        };
        limitTo(rlim_t(GetParam().headroomMiB) << 20);
        try {
            bot::Player player(o);
            player.run();
        } catch (const std::bad_alloc&) {
            ::_exit(4);  // out of memory: the player's runtime committed what it won on its way out
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the game crashed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ") after:\n"
                                   << said;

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
    std::printf("[ info ] %d MiB of headroom: exit %d, %d career days won\n", GetParam().headroomMiB, WEXITSTATUS(status), won);
}

// Below about 80 MiB of headroom a decoding thread's first SDL error can find no memory for SDL's
// own per-thread error buffer, and SDL's error path then calls itself until the stack ends: a
// crash inside SDL 2.26, not in the game, which these limits stay above.
INSTANTIATE_TEST_SUITE_P(Headroom, MemoryLimit,
                         ::testing::Values(Limit{"Mib80", 80}, Limit{"Mib100", 100}, Limit{"Mib120", 120},
                                           Limit{"Mib140", 140}, Limit{"Mib400", 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runner itself, held to the limit from its start: it plays the splash and the main menu and
// quits, or ends with its word when memory runs out; never a crash.
TEST_P(MemoryLimit, TheRunnerEndsWithAWordWhenMemoryRunsOut) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
    TempDir dir("memory-runner");
    const rlim_t limit = rlim_t(GetParam().headroomMiB + 160) << 20;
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
    if (code == 4) {
        EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
    }
}

}  // namespace
