// The desktop runner driven as another program would drive it: through its command line and
// a pipe, reading each answer before sending the next command.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/folder_test.h"
#include "../support/runner_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Game = testsupport::RunnerProcess;

class Runner : public testsupport::FolderTest {
protected:
    std::vector<std::string> args() const {
        return {"--headless", "--script", "-", "--seed", "7", "--data-dir", dir_.string()};
    }
};

const json* findNode(const json& node, const std::string& type) {
    if (node.value("type", "") == type) return &node;
    for (const auto& c : node["children"])
        if (const json* f = findNode(c, type)) return f;
    return nullptr;
}

}  // namespace

TEST_F(Runner, AnswersEachCommandBeforeTheNextIsSent) {
    Game g(args());
    g.send("store");
    const json store = json::parse(g.readLine());
    // A fresh install has written its first-run record before the first command.
    EXPECT_EQ(store["store"]["IasAppLoadeFirstTime"], true);
    EXPECT_EQ(store["store"]["WhichDay"], 1);

    g.send("events");
    const json first = json::parse(g.readLine());
    ASSERT_TRUE(first.contains("events"));
    bool sawLaunchLog = false, sawMusic = false;
    for (const auto& e : first["events"]) {
        if (e["kind"] == "log" && e["text"] == "Day :1") sawLaunchLog = true;
        if (e["kind"] == "music" && e["file"] == "bg.mp3") sawMusic = true;
    }
    EXPECT_TRUE(sawLaunchLog);
    EXPECT_TRUE(sawMusic);

    g.send("events");
    EXPECT_TRUE(json::parse(g.readLine())["events"].empty()) << "events drains what it printed";

    g.send("scene");
    const json scene = json::parse(g.readLine());
    ASSERT_TRUE(scene["scene"].is_object());
    EXPECT_NE(findNode(scene["scene"], "SplashScreen"), nullptr);

    g.send("wait 2.5");
    g.send("scene");
    const json later = json::parse(g.readLine());
    EXPECT_EQ(findNode(later["scene"], "SplashScreen"), nullptr) << "the splash leaves after a second";

    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, TimeAdvancesInWholeFramesRoundedToTheNearest) {
    // The splash hands over to the main menu one second after launch; the scene event shows
    // when that happened on the virtual clock.
    auto sceneEvents = [](const json& ev) {
        std::vector<double> t;
        for (const auto& e : ev["events"])
            if (e["kind"] == "scene") t.push_back(e["t"].get<double>());
        return t;
    };
    Game g(args());
    g.send("events");
    g.readLine();
    for (int i = 0; i < 200; ++i) g.send("wait 0.008");  // each rounds to no frame at all
    g.send("events");
    EXPECT_TRUE(sceneEvents(json::parse(g.readLine())).empty()) << "1.6 s of sub-frame waits must not advance";
    for (int i = 0; i < 58; ++i) g.send("wait 0.009");  // each rounds to one frame
    g.send("events");
    EXPECT_TRUE(sceneEvents(json::parse(g.readLine())).empty()) << "58 frames are less than a second";
    g.send("wait 0.05");  // three more frames
    g.send("events");
    const auto t = sceneEvents(json::parse(g.readLine()));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], 1.0, 1.5 / 60.0);
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, MalformedLinesStopTheRunNamingTheLine) {
    struct Case {
        const char* line;
        const char* mentions;
    } cases[] = {
        {"jump 3", "unknown command"},
        {"tap 10", "usage: tap X Y"},
        {"tap ten 20", "numbers"},
        {"wait -1", "wait"},
        {"wait", "usage: wait"},
        // Numbers that are not finite, overflow, or ask for more than the longest wait.
        {"wait 1e9", "from 0 to 3600"},
        {"wait 3600.5", "from 0 to 3600"},
        {"wait 1e300", "from 0 to 3600"},
        {"wait nan", "from 0 to 3600"},
        {"wait inf", "from 0 to 3600"},
        {"tap 1e300 10", "numbers"},
        {"tap 10 -inf", "numbers"},
        {"down nan 10", "numbers"},
        {"key Home", "unknown key"},
        {"event", "usage: event NAME"},
        {"event sleep", "unknown event"},
    };
    for (const auto& c : cases) {
        Game g(args());
        g.send("# a comment and a blank line come first");
        g.send("");
        g.send(c.line);
        g.send("store");
        g.closeInput();
        EXPECT_EQ(g.readLine(5), "") << c.line << ": nothing printed after the bad line";
        EXPECT_NE(g.wait(), 0) << c.line;
        const std::string err = g.stderrText();
        EXPECT_NE(err.find("line 3"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}

// A script sends what a phone's system says and its back button, and sees each one handled.
TEST_F(Runner, BackAndTheSystemsEventsPlayThroughAScript) {
    Game g(args());
    g.send("wait 2.5");  // the main menu
    g.send("events");
    g.readLine();
    g.send("key Back");
    g.send("events");
    bool leftForTheBackground = false;
    const json afterBack = json::parse(g.readLine());
    for (const auto& e : afterBack["events"])
        leftForTheBackground = leftForTheBackground || (e["kind"] == "host" && e["method"] == "sendToBackground");
    EXPECT_TRUE(leftForTheBackground) << "back on the main menu leaves the game for the background";

    const std::vector<std::string> said = {"background", "foreground", "focus-lost", "focus-gained",
                                           "render-device-reset", "render-targets-reset", "low-memory"};
    for (const std::string& name : said) {
        g.send("event " + name);
        if (name == "background") g.send("event background");  // said twice: nothing new
        if (name == "render-device-reset") g.send("shot " + (dir_ / "after reset.png").string());
    }
    g.send("events");
    std::vector<std::string> heard;
    const json afterEvents = json::parse(g.readLine());
    for (const auto& e : afterEvents["events"])
        if (e["kind"] == "system") heard.push_back(e["event"]);
    EXPECT_EQ(heard, said);
    EXPECT_GT(fs::file_size(dir_ / "after reset.png"), 2000u) << "the frame after a lost context is not drawn";
    g.send("scene");
    EXPECT_NE(findNode(json::parse(g.readLine())["scene"], "MainScene"), nullptr);
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, EndOfInputEndsTheRunCleanly) {
    Game g(args());
    g.send("wait 0.5");
    g.closeInput();
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, ShotWritesARealPicture) {
    Game g(args());
    const fs::path png = dir_ / "frame one.png";
    g.send("wait 0.2");
    g.send("shot " + png.string());
    g.send("store");
    g.readLine();  // the store answer arrives after the shot has been written
    ASSERT_TRUE(fs::exists(png));
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    ASSERT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
    EXPECT_GT(fs::file_size(png), 2000u) << "a frame of the splash is not a blank picture";
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, BadOptionsGiveOneClearLine) {
    for (std::vector<std::string> bad : {std::vector<std::string>{"--seed", "x"},
                                         {"--window", "10x"},
                                         {"--renderer", "vulkan"},
                                         {"--bogus"},
                                         {"--data-dir"}}) {
        Game g(bad);
        g.closeInput();
        EXPECT_EQ(g.wait(), 2) << bad[0];
        EXPECT_NE(g.stderrText().find("grillvane:"), std::string::npos);
    }
}

TEST_F(Runner, SecondLaunchKeepsTheStoredCareer) {
    {
        Game g(args());
        g.send("quit");
        ASSERT_EQ(g.wait(), 0);
    }
    Game g(args());
    g.send("events");
    const json ev = json::parse(g.readLine());
    for (const auto& e : ev["events"])
        EXPECT_FALSE(e["kind"] == "store" && e["op"] == "set") << "a second launch writes nothing: " << e.dump();
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

TEST_F(Runner, AWindowWithNoDisplaySaysSoAndStops) {
    // A window is asked for (no --headless), but there is no display at all: SDL would quietly
    // fall back to drawing offscreen, and the game would run where nobody can see it.
    Game g({"--data-dir", dir_.string()}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    g.closeInput();
    EXPECT_EQ(g.wait(), 1);
    EXPECT_NE(g.stderrText().find("grillvane: cannot start: no display"), std::string::npos);
}

namespace {

bool isPngFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    return in && std::string(sig + 1, 3) == "PNG";
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The file name of `shot` is the rest of the line after the command, whatever it holds.
TEST_F(Runner, ShotTakesTheRestOfTheLineAsTheFileName) {
    struct Case {
        const char* line;
        const char* file;
    } cases[] = {
        {"shot hot", "hot"},  // the word "hot" is also inside "shot"
        {"shot t", "t"},
        {"shot s", "s"},
        {"shot my frame.png", "my frame.png"},
        {"shot   two  spaces inside.png  ", "two  spaces inside.png"},
        {"shot\ttabbed.png", "tabbed.png"},
    };
    const std::string folder = dir_.string();
    Game g(args(), {}, {}, [folder] {
        if (chdir(folder.c_str()) != 0) _exit(126);
    });
    for (const auto& c : cases) g.send(c.line);
    g.send("store");
    ASSERT_NE(g.readLine(), "") << g.stderrText();
    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename() != "settings.sqlite" && e.path().filename() != "settings.sqlite.lock")
            made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    std::vector<std::string> wanted;
    for (const auto& c : cases) wanted.push_back(c.file);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(made, wanted);
    for (const auto& c : cases) EXPECT_TRUE(isPngFile(dir_ / c.file)) << c.file;
}

// A shot that cannot be written whole is an error naming the line, and leaves no file behind
// (nor any part of one); a file it was to replace is as it was.
TEST_F(Runner, AShotThatCannotBeWrittenStopsTheRunAndLeavesNothing) {
    struct Case {
        const char* name;
        std::string target;
        bool diskFull;  // the file size limit of the game stands in for a full disk
        const char* before;  // what the target held before, or null when there was none
    } cases[] = {
        {"full disk", (dir_ / "frame.png").string(), true, nullptr},
        {"full disk over an older picture", (dir_ / "older.png").string(), true, "an older picture"},
        {"a device", "/dev/full", false, nullptr},
        {"a folder", dir_.string(), false, nullptr},
        {"no such folder", (dir_ / "missing" / "frame.png").string(), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) std::ofstream(c.target) << c.before;
        std::function<void()> limit;
        if (c.diskFull) limit = [] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{};
            getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = 40000;  // the store fits, a picture of the splash does not
            setrlimit(RLIMIT_FSIZE, &lim);
        };
        Game g(args(), {}, {}, limit);
        g.send("wait 0.2");
        g.send("shot " + c.target);
        g.send("store");
        g.closeInput();
        EXPECT_EQ(g.readLine(10), "") << "the run went on after the failed shot";
        EXPECT_EQ(g.wait(), 2);
        const std::string err = g.stderrText();
        EXPECT_NE(err.find("script line 2: could not write the screenshot " + c.target), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(c.target + ".part")) << "a part of the picture was left";
        if (c.before) {
            EXPECT_EQ(contents(c.target), c.before);
        } else if (c.target.rfind("/dev/", 0) != 0 && c.target != dir_.string()) {
            EXPECT_FALSE(fs::exists(c.target)) << "a picture that was not written is on the disk";
        }
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
}

// A line longer than a script line may be stops the run with an error that quotes only its
// start, without holding the whole line in memory.
TEST_F(Runner, AnOverlongLineIsRefusedByItsStart) {
    long baseline = 0;
    {
        Game g(args());
        g.send("store");
        ASSERT_NE(g.readLine(), "");
        g.send("quit");
        ASSERT_EQ(g.wait(), 0);
        rusage ru{};
        getrusage(RUSAGE_CHILDREN, &ru);
        baseline = ru.ru_maxrss;  // kilobytes
    }
    Game g(args());
    g.send("store");
    ASSERT_NE(g.readLine(), "");
    g.send("shot " + std::string(50 << 20, 'x'));  // fails part way once the game stops reading
    g.send("store");
    EXPECT_EQ(g.wait(), 2);
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    EXPECT_LT(ru.ru_maxrss, baseline + 16 * 1024) << "the long line cost " << (ru.ru_maxrss - baseline) / 1024 << " MB";
    const std::string err = g.stderrText();
    EXPECT_LT(err.size(), 1000u) << "the line was echoed";
    EXPECT_NE(err.find("script line 2: longer than 8192 bytes (starts: shot xxxx"), std::string::npos) << err.substr(0, 300);
}

// SIGTERM and SIGINT end a headless run cleanly whenever they come: in the middle of a long
// wait, or while the runner waits for its next line. What the game wrote is in the store.
TEST_F(Runner, AStopSignalEndsTheRunCleanlyAtAnyMoment) {
    struct Case {
        const char* name;
        int signal;
        bool midWait;
    } cases[] = {
        {"SIGTERM in a wait", SIGTERM, true},
        {"SIGINT in a wait", SIGINT, true},
        {"SIGTERM between lines", SIGTERM, false},
        {"SIGINT between lines", SIGINT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Game g(args());
        g.send("store");
        ASSERT_NE(g.readLine(), "");
        // Thirty hours of game time take the game many seconds; the signal comes as soon as
        // they have been sent, so it finds the game in one of them.
        constexpr int kWaits = 30;
        if (c.midWait)
            for (int i = 0; i < kWaits; ++i) g.send("wait 3600");
        kill(g.pid(), c.signal);
        const int code = g.waitFor(60);
        ASSERT_NE(code, -1) << "the game did not stop";
        EXPECT_EQ(code, 128 + c.signal);
        const std::string err = g.stderrText();
        const std::string said = std::string("script: stopped by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + " after line ";
        const std::size_t at = err.find(said);
        ASSERT_NE(at, std::string::npos) << err;
        const int line = std::atoi(err.c_str() + at + said.size());
        EXPECT_LT(line, 1 + (c.midWait ? kWaits : 0) + 1) << "the waits ran to their end";
        // A clean end: the store is whole and holds the first run.
        Game again(args());
        const json st = again.ask("store");
        EXPECT_EQ(st["store"]["WhichDay"], 1);
        EXPECT_EQ(st["store"]["IasAppLoadeFirstTime"], true);
        const json ev = again.ask("events");
        for (const auto& e : ev["events"])
            EXPECT_FALSE(e["kind"] == "store" && e["op"] == "set") << "the store was lost: " << e.dump();
        again.send("quit");
        EXPECT_EQ(again.wait(), 0);
    }
}

// Nobody reads the answers any more (the reader closed its end of the pipe): the run ends as a
// failure that says why, cleanly (not killed by SIGPIPE), with its store whole.
TEST_F(Runner, AClosedOutputEndsTheRunCleanlyAsAFailure) {
    Game g(args(), {}, {}, [] { signal(SIGPIPE, SIG_DFL); });  // as a terminal starts it
    const json first = g.ask("store");
    ASSERT_TRUE(first.contains("store"));
    g.closeOutput();
    g.send("wait 0.5");
    g.send("store");
    g.send("store");
    const int code = g.waitFor(60);
    ASSERT_NE(code, -1) << "the game did not stop";
    EXPECT_EQ(code, 2) << "killed by a signal, or ended as a success";
    EXPECT_NE(g.stderrText().find("script: cannot write the answer to line 3 (the output is closed)"), std::string::npos)
        << g.stderrText();
    Game again(args());
    const json st = again.ask("store");
    EXPECT_EQ(st["store"]["WhichDay"], 1);
    again.send("quit");
    EXPECT_EQ(again.wait(), 0);
}

// A stop asked for before the game can hear it (here held back by the system until the game
// lets it through) ends the run as cleanly as one in the middle of it: the handlers are there
// before anything else happens.
TEST_F(Runner, AStopSignalFromTheFirstMomentEndsTheRunCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Game g(args(), {}, {}, [signal] {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, signal);
            sigprocmask(SIG_BLOCK, &held, nullptr);
            raise(signal);  // waiting for the game's first moment
        });
        int code = g.waitFor(30);
        if (code == -1) {
            g.send("quit");
            code = g.wait();
            ADD_FAILURE() << "the stop was never heard";
        }
        EXPECT_EQ(code, 128 + signal);
        EXPECT_NE(g.stderrText().find("script: stopped by"), std::string::npos) << g.stderrText();
        Game again(args());
        EXPECT_EQ(again.ask("store")["store"]["WhichDay"], 1) << "the first run's commit is there";
        again.send("quit");
        EXPECT_EQ(again.wait(), 0);
    }
}
