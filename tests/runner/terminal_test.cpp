// What the desktop runner prints on the terminal: --help once, the game's debug log only with
// --verbose, and real trouble always.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/folder_test.h"
#include "../support/runner_process.h"

namespace fs = std::filesystem;

namespace {

using Game = testsupport::RunnerProcess;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string readAll(Game& g) {
    std::string out;
    for (std::string line; !(line = g.readLine(30)).empty();) out += line + "\n";
    return out;
}

using Terminal = testsupport::FolderTest;

TEST_F(Terminal, HelpPrintsTheUsageOnceAndSucceeds) {
    for (const char* asked : {"--help", "-h"}) {
        SCOPED_TRACE(asked);
        Game g({asked, "--headless"});
        g.closeInput();
        const std::string out = readAll(g);
        EXPECT_EQ(g.wait(), 0);
        EXPECT_EQ(count(out, "usage: grillvane"), 1u) << out;
        for (const char* option : {"--data-dir", "--pictures-dir", "--seed", "--headless", "--script", "--window",
                                   "--verbose", "--help"})
            EXPECT_NE(out.find(option), std::string::npos) << option;
        EXPECT_EQ(g.stderrText(), "");
    }
}

// The launch logs the stored position and the ad calls; a tap on the main menu logs a Vec2 line.
TEST_F(Terminal, TheDebugLogReachesTheTerminalOnlyWithVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        std::vector<std::string> args{"--headless", "--script", "-", "--seed", "3", "--data-dir",
                                      (dir_ / (verbose ? "v" : "q")).string()};
        if (verbose) args.push_back("--verbose");
        Game g(args);
        g.send("wait 3");
        g.send("tap 40 300");
        g.send("tap 500 60");
        g.send("events");
        const std::string events = g.readLine();
        g.send("quit");
        EXPECT_EQ(g.wait(), 0);
        const std::string err = g.stderrText();
        EXPECT_NE(events.find("Vec2("), std::string::npos) << "the event log always has the debug log";
        if (verbose) {
            EXPECT_GE(count(err, "Vec2("), 2u) << err;
            EXPECT_NE(err.find("Day :1"), std::string::npos) << err;
            EXPECT_NE(err.find("desktop: no banner ad to move to the bottom"), std::string::npos) << "the ad calls: " << err;
        } else {
            EXPECT_EQ(err, "") << "a quiet run prints nothing when nothing is wrong";
        }
    }
}

// A store that cannot be written is trouble: it is printed even in a quiet run.
TEST_F(Terminal, TroubleIsPrintedInAQuietRunToo) {
    std::ofstream(dir_ / "a-file") << "not a folder";
    Game g({"--headless", "--script", "-", "--data-dir", (dir_ / "a-file" / "data").string()});
    g.send("wait 1.5");
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
    const std::string err = g.stderrText();
    EXPECT_NE(err.find("store:"), std::string::npos) << err;
    EXPECT_EQ(err.find("Vec2("), std::string::npos) << err;
}

}  // namespace
