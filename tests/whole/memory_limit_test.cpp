// The game under a limit on its address space (ulimit -v): wherever memory runs out, it plays on
// without the picture it could not make, or ends with a word and what it won committed.
#include <sys/resource.h>

#include "whole_support.h"

namespace {

using namespace whole;

// The address sanitizer reserves far more address space than any limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Limit {
    const char* name;
    int mib;  // the address space the game may hold, all of it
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
    if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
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

}  // namespace
