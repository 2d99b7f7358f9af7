// TrueType text when memory runs out in the middle of a render: the text is not made, and the
// next text of the same font is, with no crash, wherever in the render the memory ran out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "../support/sanitizer.h"
#include "engine_fixture.h"
#include "fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

const char* const kFontFile = "fonts/Sans.ttf";
constexpr float kPoints = 30;
// Its first glyph has more points than those after it, so that a later one fits in what the
// first left behind.
const char* const kText = "Day 11";

// A process (a forked child) in which no new memory can be had but `room` bytes: its address
// space is held where it is and the C library's free memory is taken up, all but one free block
// of `room` bytes. Taken up in a chain of blocks, each holding the next: the chain needs no
// memory of its own. give() hands it all back and lifts the limit.
class ShortOfMemory {
public:
    explicit ShortOfMemory(std::size_t room) {
        void* hole = std::malloc(room);
        rlimit lim{};
        ::getrlimit(RLIMIT_AS, &old_);
        lim = old_;
        lim.rlim_cur = addressSpace();
        if (!hole || ::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(126);
        // Large blocks first, then every size the small ones are kept by, each until none is left.
        for (std::size_t size = std::size_t(1) << 20; size >= 2048; size /= 2) takeAll(size);
        for (std::size_t size = 2048; size >= 8; size -= 8) takeAll(size);
        std::free(hole);
    }
    void give() {
        while (chain_) {
            void* next = *chain_;
            std::free(chain_);
            chain_ = static_cast<void**>(next);
        }
        ::setrlimit(RLIMIT_AS, &old_);
    }

private:
    static rlim_t addressSpace() {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
    }
    void takeAll(std::size_t size) {
        while (void* p = std::malloc(size)) {
            *static_cast<void**>(p) = chain_;
            chain_ = static_cast<void**>(p);
        }
    }
    rlimit old_{};
    void** chain_ = nullptr;
};

class FontMemoryTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(dir_ / "fonts");
        fs::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", dir_ / kFontFile);
    }
    FontCache& fonts() { return rt_->textures().fonts(); }
};

// What a child saw: the text under the shortage made or not, then the same text made once the
// memory is back.
enum Outcome { kMadeShort = 1, kMadeAfter = 2 };

struct When {
    const char* name;
    bool openedFirst;  // the font opened with memory to spare, before the shortage
};

class FontShortOfMemory : public FontMemoryTest, public ::testing::WithParamInterface<When> {};

INSTANTIATE_TEST_SUITE_P(Font, FontShortOfMemory,
                         ::testing::Values(When{"OpenedFirst", true}, When{"OpenedShortOfMemory", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text is rendered with only `room` bytes to be had, and again once memory is back; the font
// was opened before with memory to spare (as a label shows it), or opens in the shortage too (a
// size first asked for then). From a little room to enough for the whole text, memory runs out
// at every allocation of the render in turn, among them those of the font's glyph loader (the
// engine's spare, given back at the first C++ allocation that finds none, ends the shortage
// there): the text is not made, and the next text of the font is.
TEST_P(FontShortOfMemory, AFontRendersAgainWhereverMemoryRanOutInARender) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
    if (GetParam().openedFirst) {
        FontCache::Text opened;
        ASSERT_TRUE(fonts().text(kFontFile, kPoints, "", opened)) << "the font does not open";
    }
    int failedShort = 0, madeShort = 0;
    constexpr std::size_t kStep = 256;  // less than what the glyph loader asks for in one step
    for (std::size_t room = 1536; room < (std::size_t(1) << 20) && madeShort < 3; room += kStep) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int outcome = 0;
            ShortOfMemory shortage(room);
            try {
                FontCache::Text text;
                if (fonts().text(kFontFile, kPoints, kText, text) && text.texture) outcome |= kMadeShort;
            } catch (const std::bad_alloc&) {
            }
            shortage.give();
            FontCache::Text text;
            if (fonts().text(kFontFile, kPoints, kText, text) && text.texture && text.size.width > 0) outcome |= kMadeAfter;
            ::_exit(outcome);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "with " << room << " bytes of room the render died of signal "
                                       << WTERMSIG(status);
        ASSERT_NE(WEXITSTATUS(status), 126) << "the child could not be held short of memory";
        EXPECT_TRUE(WEXITSTATUS(status) & kMadeAfter) << "with " << room << " bytes of room, the next text was not made";
        if (WEXITSTATUS(status) & kMadeShort) {
            ++madeShort;
        } else {
            ++failedShort;
        }
    }
    EXPECT_GT(failedShort, 10) << "memory never ran short in the render";
    EXPECT_EQ(madeShort, 3) << "the text never found room enough to be made";
}

// A font file that is there and does not open (here: not a font) is told of once and tried
// again at its next text, so that a font that failed for want of memory comes back with it.
TEST_F(FontMemoryTest, AFontThatDidNotOpenIsTriedAgainAtItsNextText) {
    std::ofstream(dir_ / "fonts/Later.ttf") << "not a font yet";
    FontCache::Text text;
    EXPECT_FALSE(fonts().text("fonts/Later.ttf", kPoints, "1", text));
    EXPECT_FALSE(fonts().text("fonts/Later.ttf", kPoints, "2", text));
    std::size_t told = 0;
    for (const auto& e : eventsOfKind("log"))
        if (e.value("text", "").find("cannot open") != std::string::npos) ++told;
    EXPECT_EQ(told, 1u) << "told of more than once";
    fs::copy_file(dir_ / kFontFile, dir_ / "fonts/Later.ttf", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fonts().text("fonts/Later.ttf", kPoints, "3", text));
    EXPECT_GT(text.size.width, 0);
}

}  // namespace
