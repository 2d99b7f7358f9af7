// The real launch (build/bin/grillvane --headless --script -) over damaged or unusable data:
// whatever the data folder holds, the game starts, walks from the splash to mode selection and
// quits cleanly; a damaged store is moved aside untouched and the game starts as a fresh
// install, a folder that cannot hold a store gives a game that runs in memory; either way with
// one log line from the store about it (and, for a folder that cannot be made, one from the
// file layer). The next launch shows whether the fresh store was kept.
#include <functional>

#include "engine/store.h"
#include "whole_support.h"

namespace {

using namespace whole;

enum class Outcome {
    Fresh,     // a first run on a new store file, which the next launch finds again
    InMemory,  // a first run that nothing keeps: the next launch is a first run again
    Kept,      // the stored career survives
};

struct Damage {
    const char* name;
    // Prepares the folder under `root`; returns the --data-dir to give the game.
    std::function<std::string(const fs::path& root, const std::string& goodStore)> prepare;
    Outcome outcome;
    int storeLines;    // log lines of the store at the first launch
    int folderLines;   // log lines of the file layer about the data folder
};

// A store as a player leaves it after a year: the position on December 20 and a day record for
// every date, about a hundred kilobytes over many pages.
std::string playedStoreBytes(const fs::path& dir) {
    const std::string path = (dir / "played.sqlite").string();
    {
        engine::SettingsStore s(path);
        s.setBoolForKey("IasAppLoadeFirstTime", true);
        s.setIntegerForKey("WhichMonth", 12);
        s.setIntegerForKey("WhichDate", 20);
        s.setIntegerForKey("WhichDay", 361);
        s.setIntegerForKey("TimerModeCount", 4);
        const char* const formats[] = {"TotalMixburgerDrink_%d_%d", "TotalMoney_%d_%d", "TotalBurger_%d_%d",
                                       "TotalPopkon_%d_%d",         "TotalDrink_%d_%d", "TotalIceCream_%d_%d",
                                       "TotalGetMoney_%d_%d",       "TotalCoin_%d_%d",  "TotalTaskMoney_%d_%d"};
        char key[64];
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
                s.setBoolForKey(key, m < 12 || d <= 20);
                std::snprintf(key, sizeof key, "TapDateData_%d_%d", m, d);
                s.setBoolForKey(key, true);
                for (const char* f : formats) {
                    std::snprintf(key, sizeof key, f, m, d);
                    s.setIntegerForKey(key, m * 100 + d);
                }
            }
        if (!s.flush()) return {};
    }
    return readFile(path);
}

class StoreLaunch : public ::testing::TestWithParam<Damage> {};

// One launch: splash, main menu, play, mode selection, quit. Returns the events and the store.
struct Launch {
    int exitCode = -1;
    std::string reachedLayer;
    std::vector<std::string> problems;  // "store:" and "files:" log lines
    int storeLines = 0, folderLines = 0;
    bool firstRun = false;              // the first-run values were written
    int storeWrites = 0;
    json store;
};

Launch launchOnce(const std::string& dataDir) {
    Launch l;
    Game g({"--headless", "--script", "-", "--seed", "11", "--data-dir", dataDir});
    g.send("wait 2.5");
    const json menu = g.ask("scene");
    const json* play = nullptr;
    if (menu.is_object())
        for (const auto& c : menu["scene"]["children"][0]["children"])
            if (c.value("texture", "") == "btn_play.png") play = &c;
    if (play) {
        const auto& b = (*play)["box"];
        g.send("tap " + std::to_string((b[0].get<double>() + b[2].get<double>()) / 2) + " " +
               std::to_string((b[1].get<double>() + b[3].get<double>()) / 2));
    }
    g.send("wait 1.5");
    const json after = g.ask("scene");
    if (after.is_object() && !after["scene"]["children"].empty()) l.reachedLayer = after["scene"]["children"][0].value("type", "");
    const json ev = g.ask("events");
    if (ev.is_object())
        for (const auto& e : ev["events"]) {
            const std::string kind = e.value("kind", "");
            const std::string text = e.value("text", "");
            if (kind == "log" && (text.rfind("store:", 0) == 0 || text.rfind("files:", 0) == 0)) l.problems.push_back(text);
            l.storeLines += kind == "log" && text.rfind("store:", 0) == 0;
            l.folderLines += kind == "log" && text.rfind("files:", 0) == 0;
            if (kind == "store" && e.value("op", "") == "set") {
                ++l.storeWrites;
                if (e.value("key", "") == "IasAppLoadeFirstTime") l.firstRun = true;
            }
        }
    const json st = g.ask("store");
    if (st.is_object()) l.store = st["store"];
    g.send("quit");
    l.exitCode = g.wait();
    return l;
}

TEST_P(StoreLaunch, TheGameStartsAndSaysSoOnce) {
    const Damage& c = GetParam();
    TempDir dir("launch");
    const std::string good = playedStoreBytes(dir.path());
    ASSERT_GT(good.size(), 32768u);
    const std::string dataDir = c.prepare(dir.path(), good);
    // What the folder held before, to check that nothing damaged was destroyed.
    const fs::path storeFile = fs::path(dataDir) / "settings.sqlite";
    std::error_code ec;
    const bool hadFile = fs::is_regular_file(storeFile, ec);
    const std::string before = hadFile ? readFile(storeFile) : std::string();

    const Launch first = launchOnce(dataDir);
    EXPECT_EQ(first.exitCode, 0) << "the game did not end cleanly";
    EXPECT_EQ(first.reachedLayer, "LavelScreen") << "the walk from the splash to mode selection stopped";
    std::string said;
    for (const auto& p : first.problems) said += "\n  " + p;
    EXPECT_EQ(first.storeLines, c.storeLines) << said;
    EXPECT_EQ(first.folderLines, c.folderLines) << said;
    if (c.outcome == Outcome::Kept) {
        EXPECT_EQ(first.store.value("WhichDay", 0), 361) << "the stored career was lost";
        EXPECT_EQ(first.store.value("TotalGetMoney_11_30", 0), 1130) << "the stored career was lost";
        EXPECT_FALSE(first.firstRun);
    } else {
        EXPECT_EQ(first.store.value("WhichDay", 0), 1) << "not a first run";
        EXPECT_TRUE(first.store.value("IasAppLoadeFirstTime", false));
        EXPECT_TRUE(first.firstRun) << "the first-run values were not written";
        EXPECT_GT(first.storeWrites, 10);
    }
    if (hadFile && c.outcome == Outcome::Fresh && c.storeLines > 0) {
        const auto aside = entriesStartingWith(fs::path(dataDir), "settings.sqlite.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << "the damaged store was not moved aside";
        EXPECT_EQ(readFile(aside[0]), before) << "the damaged store was changed";
    }

    const Launch second = launchOnce(dataDir);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.reachedLayer, "LavelScreen");
    if (c.outcome == Outcome::InMemory) {
        EXPECT_TRUE(second.firstRun) << "an in-memory run kept something";
        EXPECT_EQ(second.storeLines, c.storeLines);
    } else {
        EXPECT_FALSE(second.firstRun) << "the second launch found no store";
        EXPECT_TRUE(second.problems.empty()) << second.problems.front();
        EXPECT_EQ(second.store.value("WhichDay", 0), c.outcome == Outcome::Kept ? 361 : 1);
    }
}

std::string dataIn(const fs::path& root) {
    fs::create_directories(root / "data");
    return (root / "data").string();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, StoreLaunch,
    ::testing::Values(
        Damage{"NothingYet", [](const fs::path& r, const std::string&) { return (r / "new" / "data").string(); },
               Outcome::Fresh, 0, 0},
        Damage{"Text",
               [](const fs::path& r, const std::string&) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", "this is not a database\n");
                   return d;
               },
               Outcome::Fresh, 1, 0},
        Damage{"Truncated",
               [](const fs::path& r, const std::string& good) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good.substr(0, good.size() / 3));
                   return d;
               },
               Outcome::Fresh, 1, 0},
        Damage{"GarbledPages",
               [](const fs::path& r, const std::string& good) {
                   std::string bad = good;
                   for (std::size_t i = 4096; i < bad.size(); i += 61) bad[i] = char(bad[i] ^ 0xA5);
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", bad);
                   return d;
               },
               Outcome::Fresh, 1, 0},
        Damage{"Empty",
               [](const fs::path& r, const std::string&) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", "");
                   return d;
               },
               Outcome::Fresh, 0, 0},
        Damage{"StoreIsAFolder",
               [](const fs::path& r, const std::string&) {
                   const std::string d = dataIn(r);
                   fs::create_directories(fs::path(d) / "settings.sqlite" / "inside");
                   return d;
               },
               Outcome::Fresh, 1, 0},
        Damage{"GarbageJournalBesideAGoodStore",
               [](const fs::path& r, const std::string& good) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   writeFile(fs::path(d) / "settings.sqlite-journal", std::string(3000, '\x5a'));
                   return d;
               },
               Outcome::Kept, 0, 0},
        Damage{"DataFolderIsAFile",
               [](const fs::path& r, const std::string&) {
                   writeFile(r / "plain", "a file where the data folder should be");
                   return (r / "plain").string();
               },
               Outcome::InMemory, 1, 0},
        Damage{"DataFolderUnderAFile",
               [](const fs::path& r, const std::string&) {
                   writeFile(r / "plain", "a file where a folder should be");
                   return (r / "plain" / "grillvane").string();
               },
               Outcome::InMemory, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
