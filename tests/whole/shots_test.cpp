// The screenshot tour (./run shots DIR) keeps working: it reaches every scene through the real
// flows and writes one real picture for each, all different.
#include <set>

#include "whole_support.h"

#ifdef GRILLVANE_SHOTS_BIN
namespace {

using namespace whole;

TEST(ScreenshotTour, WritesARealPictureOfEveryScene) {
    TempDir dir("shots");
    const std::string out = dir.str("shots");
    // Only standard output is dropped, so errors from the tour still reach the test log. The
    // quotes keep a folder name with spaces in one argument.
    const std::string command = std::string(GRILLVANE_SHOTS_BIN) + " '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the tour got stuck";
    // These must match the tour's file names without the extension. A picture missing from this
    // list goes unchecked.
    const char* const names[] = {"01-splash",          "02-main-menu",       "03-mode-selection", "04-calendar",
                                 "05-kitchen",         "06-pause",           "07-results-success", "08-results-failure",
                                 "09-time-attack",     "10-creator",         "11-how-to-play",    "12-new-today"};
    // Holds the raw bytes of each file, so identical pictures collapse into one entry: twelve
    // files with one repeat leave eleven, and the size check at the end fails.
    std::set<std::string> contents;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path png = fs::path(out) / (std::string(name) + ".png");
        ASSERT_TRUE(fs::exists(png));
        const PictureStats st = pictureStats(png.string());
        ASSERT_TRUE(st.loaded);
        EXPECT_EQ(st.width, 1024);
        EXPECT_EQ(st.height, 768);
        EXPECT_GT(st.colours, 200u) << "a nearly blank picture";
        EXPECT_LT(st.darkShare, 0.3) << "a mostly black picture";
        contents.insert(readFile(png));
    }
    EXPECT_EQ(contents.size(), std::size(names)) << "two scenes gave the same picture";
}

}  // namespace
#endif
