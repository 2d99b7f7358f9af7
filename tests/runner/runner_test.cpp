// The desktop runner driven as another program would drive it: through its command line and
// a pipe, reading each answer before sending the next command.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/runner_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Game = testsupport::RunnerProcess;

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("runner-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> args() const {
        return {"--headless", "--script", "-", "--seed", "7", "--data-dir", dir_.string()};
    }
    fs::path dir_;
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
