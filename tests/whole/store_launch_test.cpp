// The real launch (build/bin/grillvane --headless --script -) over damaged or unusable data:
// whatever the data folder holds, the game starts, walks from the splash to mode selection and
// quits cleanly, with one log line from the store about it. Only a store SQLite finds damaged is
// moved aside (untouched); the player is told once where it went, and the game goes on from what
// of it still reads back whole (a fresh install when nothing does). A store the game cannot open
// for any other reason (no permission, locked, a folder, a symbolic link) is left exactly as it
// is: the game runs in memory and tells the player once that nothing is saved this time. The
// next launch shows what was kept.
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <sys/types.h>

#include <cstring>
#include <functional>

#include "../support/store_pages.h"
#include "engine/store.h"
#include "whole_support.h"

namespace {

using namespace whole;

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

// The journal a commit leaves when the game dies just before it lands (the store file already
// written, the journal not yet deleted): the store at `path` gets `flushes` commits of `key`, and
// the last of them is cut short there. Returns the journal's bytes; the store keeps its own.
namespace cut {
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
bool dieAtTheJournal = false;
int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
    const std::size_t n = std::strlen(name);
    if (n > 8 && std::strcmp(name + n - 8, "-journal") == 0 && dieAtTheJournal) ::_exit(0);
    return real->xDelete(real, name, syncDir);
}
}  // namespace cut

std::string cutCommitJournal(const std::string& path, const std::string& key, int flushes) {
    const pid_t child = ::fork();
    if (child == 0) {
        cut::real = sqlite3_vfs_find(nullptr);
        cut::shim = *cut::real;
        cut::shim.zName = "grillvane-cut-commit";
        cut::shim.xDelete = cut::deleteFile;
        sqlite3_vfs_register(&cut::shim, 1);
        engine::SettingsStore s(path);
        for (int i = 1; i <= flushes; ++i) {
            s.setIntegerForKey(key, i);
            cut::dieAtTheJournal = i == flushes;  // the last one dies before it lands
            s.flush();
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string journal = readFile(path + "-journal");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || journal.empty()) ADD_FAILURE() << "the cut commit did not happen";
    return journal;
}

// What one launch finds in the store.
enum class Sees {
    FirstRun,  // nothing: the first-run values are written
    Career,    // the played store (December 20, day 361)
    Earlier,   // the first-run store an earlier launch made: nothing is written
    Recovered, // a part of the played store: a real career position and some of the day records
};

// What a launch says: log lines of the store, and message boxes (the "progress cannot be saved").
struct Says {
    int storeLines;
    int messages;
};

enum class Fate {
    MovedAside,  // the damaged store is moved aside, byte for byte
    Untouched,   // every entry of the data folder is as it was (compared after the first launch)
    Any,
};

struct Damage {
    const char* name;
    // Prepares the folder under `root`; returns the --data-dir to give the game, which runs as
    // `player`.
    std::function<std::string(const fs::path& root, const std::string& goodStore, uid_t player)> prepare;
    Sees first;
    Says firstSays;
    Sees second;
    Says secondSays;
    Fate fate;
    bool asAnotherUser = false;  // the game runs as an unprivileged user ("nobody" when the tests run as root)
    bool lockedAtFirst = false;  // another process holds the store locked during the first launch
    const char* mentions = nullptr;  // what the first launch's store line says of the cause
};

// Everything in a folder: the type, the permission bits and the bytes (or link target) of each entry.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status();
        std::string what = std::to_string(int(st.type())) + " " + std::to_string(int(st.permissions())) + " ";
        if (fs::is_symlink(st)) what += fs::read_symlink(it->path(), ec).string();
        else if (fs::is_regular_file(st)) what += readFile(it->path());
        out[fs::relative(it->path(), dir).string()] = what;
    }
    return out;
}

// One launch: splash, main menu, play, mode selection, quit. Returns the events and the store.
struct Launch {
    int exitCode = -1;
    std::string reachedLayer;
    std::vector<std::string> problems;  // "store:" and "files:" log lines
    int storeLines = 0, folderLines = 0, messages = 0;
    bool firstRun = false;              // the first-run values were written
    int storeWrites = 0;
    json store;
};

Launch launchOnce(const std::string& dataDir, std::function<void()> asPlayer = {}) {
    Launch l;
    Game g({"--headless", "--script", "-", "--seed", "11", "--data-dir", dataDir}, {}, {}, std::move(asPlayer));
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
            if (kind == "message") {
                ++l.messages;
                l.problems.push_back("message: " + e.value("title", "") + ": " + text);
            }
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

void expectLaunch(const Launch& l, Sees sees, Says says, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(l.exitCode, 0) << "the game did not end cleanly";
    EXPECT_EQ(l.reachedLayer, "LavelScreen") << "the walk from the splash to mode selection stopped";
    std::string said;
    for (const auto& p : l.problems) said += "\n  " + p;
    EXPECT_EQ(l.storeLines, says.storeLines) << said;
    EXPECT_EQ(l.messages, says.messages) << said;
    EXPECT_EQ(l.folderLines, 0) << said;
    switch (sees) {
        case Sees::FirstRun:
            EXPECT_EQ(l.store.value("WhichDay", 0), 1) << "not a first run";
            EXPECT_TRUE(l.store.value("IasAppLoadeFirstTime", false));
            EXPECT_TRUE(l.firstRun) << "the first-run values were not written";
            EXPECT_GT(l.storeWrites, 10);
            break;
        case Sees::Career:
            EXPECT_EQ(l.store.value("WhichDay", 0), 361) << "the stored career was lost";
            EXPECT_EQ(l.store.value("TotalGetMoney_11_30", 0), 1130) << "the stored career was lost";
            EXPECT_FALSE(l.firstRun);
            break;
        case Sees::Earlier:
            EXPECT_EQ(l.store.value("WhichDay", 0), 1);
            EXPECT_FALSE(l.firstRun) << "the launch found no store";
            break;
        case Sees::Recovered: {
            // Which rows survive depends on where in the file they stood; whatever they are, the
            // career stands on a reached working date whose day of the year matches it.
            const int month = l.store.value("WhichMonth", 0), date = l.store.value("WhichDate", 0);
            EXPECT_TRUE(month >= 1 && month <= 12 && date >= 1 && date <= 31 && date % 7 != 0) << month << "/" << date;
            EXPECT_EQ(l.store.value("WhichDay", 0), 31 * (month - 1) + date);
            EXPECT_TRUE(l.store.value("DateFill_" + std::to_string(month) + "_" + std::to_string(date), false));
            int records = 0;
            for (const auto& [key, value] : l.store.items()) records += key.rfind("TotalMoney_", 0) == 0 && value.get<int>() > 0;
            EXPECT_GT(records, 20) << "the played days that could be read are kept";
            EXPECT_LT(records, 12 * 31) << "the file was cut short, yet everything is there";
            break;
        }
    }
}

class StoreLaunch : public ::testing::TestWithParam<Damage> {};

TEST_P(StoreLaunch, TheGameStartsAndSaysSoOnce) {
    const Damage& c = GetParam();
    TempDir dir("launch");
    const std::string good = playedStoreBytes(dir.path());
    ASSERT_GT(good.size(), 32768u);

    // An unprivileged player: the tests' own user, or "nobody" when the tests run as root (who
    // may read any file).
    uid_t player = ::getuid();
    std::function<void()> asPlayer;
    if (c.asAnotherUser && ::getuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the game as";
        player = nobody->pw_uid;
        const gid_t group = nobody->pw_gid;
        asPlayer = [player, group] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(player) != 0) ::_exit(126);
        };
    }
    const std::string dataDir = c.prepare(dir.path(), good, player);
    const fs::path storeFile = fs::path(dataDir) / "settings.sqlite";
    std::error_code ec;
    const bool hadFile = fs::is_regular_file(storeFile, ec);
    const std::string before = hadFile && c.fate == Fate::MovedAside ? readFile(storeFile) : std::string();
    const fs::path journalFile = storeFile.string() + "-journal";
    const std::string journalBefore = fs::is_regular_file(journalFile, ec) ? readFile(journalFile) : std::string();
    const auto folderBefore = snapshot(dir.path());

    sqlite3* holder = nullptr;
    if (c.lockedAtFirst) {
        ASSERT_EQ(sqlite3_open(storeFile.c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(holder);
    }
    const Launch first = launchOnce(dataDir, asPlayer);
    if (holder) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    expectLaunch(first, c.first, c.firstSays, "first launch");
    if (c.mentions) {
        std::string said;
        for (const auto& p : first.problems) said += p + "\n";
        EXPECT_NE(said.find(c.mentions), std::string::npos) << said;
        EXPECT_EQ(said.find("No such file or directory"), std::string::npos) << said;
    }
    if (c.fate == Fate::MovedAside) {
        std::vector<fs::path> aside;
        for (const fs::path& p : entriesStartingWith(fs::path(dataDir), "settings.sqlite.corrupt-"))
            if (!p.string().ends_with("-journal")) aside.push_back(p);
        ASSERT_EQ(aside.size(), 1u) << "the damaged store was not moved aside";
        EXPECT_EQ(readFile(aside[0]), before) << "the damaged store was changed";
        if (!journalBefore.empty()) {
            EXPECT_EQ(readFile(aside[0].string() + "-journal"), journalBefore) << "the journal was not set aside as it was found";
            EXPECT_FALSE(fs::exists(journalFile)) << "the journal that is not the store's is still beside it";
        }
        bool named = false;
        for (const std::string& p : first.problems)
            named = named || (p.rfind("message: Saved progress was damaged: ", 0) == 0 && p.find(aside[0].string()) != std::string::npos);
        EXPECT_TRUE(named) << "the player is told where the damaged file is kept";
    }
    if (c.fate == Fate::Untouched) {
        EXPECT_TRUE(entriesStartingWith(fs::path(dataDir), "settings.sqlite.corrupt").empty()) << "a store was moved aside";
        const auto folderAfter = snapshot(dir.path());
        for (const auto& [name, what] : folderBefore) {
            const auto it = folderAfter.find(name);
            EXPECT_TRUE(it != folderAfter.end() && it->second == what) << name << " was changed or removed";
        }
        // The one entry a launch may add: the empty lock file that makes the game the folder's owner.
        for (const auto& [name, what] : folderAfter)
            EXPECT_TRUE(folderBefore.count(name) || (fs::path(name).filename() == "settings.sqlite.lock" && what.size() < 8))
                << name << " was made (" << what.substr(0, 40) << ")";
    }

    const Launch second = launchOnce(dataDir, asPlayer);
    expectLaunch(second, c.second, c.secondSays, "second launch");
}

std::string dataIn(const fs::path& root, uid_t owner = ::getuid()) {
    fs::create_directories(root / "data");
    if (::chown((root / "data").c_str(), owner, gid_t(-1)) != 0) ADD_FAILURE() << "cannot hand the data folder over";
    return (root / "data").string();
}

// The usual launches: a saving store is quiet, a damaged one says once where it went, a store
// that cannot save says so every time.
constexpr Says kQuiet{0, 0};
constexpr Says kMovedAside{1, 1};
constexpr Says kCannotSave{1, 1};

INSTANTIATE_TEST_SUITE_P(
    Damages, StoreLaunch,
    ::testing::Values(
        Damage{"NothingYet", [](const fs::path& r, const std::string&, uid_t) { return (r / "new" / "data").string(); },
               Sees::FirstRun, kQuiet, Sees::Earlier, kQuiet, Fate::Any},
        // Damaged: SQLite finds the file is not a database, or damaged.
        Damage{"Text",
               [](const fs::path& r, const std::string&, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", "this is not a database\n");
                   return d;
               },
               Sees::FirstRun, kMovedAside, Sees::Earlier, kQuiet, Fate::MovedAside},
        // Cut short: the rows of the part that is left are kept.
        Damage{"Truncated",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good.substr(0, good.size() / 3));
                   return d;
               },
               Sees::Recovered, kMovedAside, Sees::Recovered, kQuiet, Fate::MovedAside},
        // The key index alone is damaged: every row is still there, and the whole career with it.
        Damage{"IndexDamaged",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string bad =
                       testsupport::garblePages(good, testsupport::pagesOf((r / "played.sqlite").string(), "sqlite_autoindex_kv_1"));
                   if (bad == good) ADD_FAILURE() << "no index pages found";
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", bad);
                   return d;
               },
               Sees::Career, kMovedAside, Sees::Career, kQuiet, Fate::MovedAside},
        Damage{"GarbledPages",
               [](const fs::path& r, const std::string& good, uid_t) {
                   std::string bad = good;
                   for (std::size_t i = 4096; i < bad.size(); i += 61) bad[i] = char(bad[i] ^ 0xA5);
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", bad);
                   return d;
               },
               Sees::FirstRun, kMovedAside, Sees::Earlier, kQuiet, Fate::MovedAside},
        // An empty file where a store was (the game never leaves one): cut short to nothing.
        Damage{"Empty",
               [](const fs::path& r, const std::string&, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", "");
                   return d;
               },
               Sees::FirstRun, kMovedAside, Sees::Earlier, kQuiet, Fate::MovedAside},
        // The header's first sixteen bytes damaged: what they hide is found again, every row.
        Damage{"HeaderDamaged",
               [](const fs::path& r, const std::string& good, uid_t) {
                   std::string bad = good;
                   for (std::size_t i = 0; i < 16; ++i) bad[i] = char(bad[i] ^ 0x5A);
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", bad);
                   return d;
               },
               Sees::Career, kMovedAside, Sees::Career, kQuiet, Fate::MovedAside},
        // The journal of a commit cut short is the store's own: SQLite rolls it back, quietly.
        Damage{"ItsOwnJournalOfACutCommit",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   cutCommitJournal(d + "/settings.sqlite", "WhichDay", 1);
                   return d;
               },
               Sees::Career, kQuiet, Sees::Career, kQuiet, Fate::Any},
        // A journal that is not the store's: another player's store (its own commits), or an
        // older copy of this one. Both files are set aside as found; the store as it was found
        // reads back whole with more entries, and the game goes on from it.
        Damage{"AnotherStoresJournal",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string other = (r / "other.sqlite").string();
                   const std::string journal = cutCommitJournal(other, "TimerModeCount", 12);
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   writeFile(fs::path(d) / "settings.sqlite-journal", journal);
                   return d;
               },
               Sees::Career, kMovedAside, Sees::Career, kQuiet, Fate::MovedAside, false, false,
               "the game goes on from the store as it was found, without the journal beside it"},
        Damage{"AnOlderCopysJournal",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string older = (r / "older.sqlite").string();
                   writeFile(older, good);
                   const std::string journal = cutCommitJournal(older, "WhichDay", 1);
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   {
                       // The store went on after the copy was made.
                       engine::SettingsStore s(d + "/settings.sqlite");
                       for (int i = 0; i < 5; ++i) {
                           s.setIntegerForKey("TimerModeCount", 10 + i);
                           s.flush();
                       }
                   }
                   writeFile(fs::path(d) / "settings.sqlite-journal", journal);
                   return d;
               },
               Sees::Career, kMovedAside, Sees::Career, kQuiet, Fate::MovedAside, false, false,
               "the game goes on from the store as it was found, without the journal beside it"},
        // Where the journal goes stands something SQLite would wait on for ever, or write into:
        // the store is read, nothing is written, the player is told.
        Damage{"JournalIsANamedPipe",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   if (::mkfifo((d + "/settings.sqlite-journal").c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo";
                   return d;
               },
               Sees::Career, kCannotSave, Sees::Career, kCannotSave, Fate::Untouched, false, false, "a named pipe"},
        Damage{"JournalIsAFolder",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   fs::create_directories(fs::path(d) / "settings.sqlite-journal");
                   return d;
               },
               Sees::Career, kCannotSave, Sees::Career, kCannotSave, Fate::Untouched, false, false, "a folder"},
        Damage{"GarbageJournalBesideAGoodStore",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   writeFile(fs::path(d) / "settings.sqlite-journal", std::string(3000, '\x5a'));
                   return d;
               },
               Sees::Career, kQuiet, Sees::Career, kQuiet, Fate::Any},
        // Not damaged, only out of reach this time: left exactly as it is.
        Damage{"UnreadableToThePlayer",
               [](const fs::path& r, const std::string& good, uid_t player) {
                   const std::string d = dataIn(r, player);
                   const fs::path f = fs::path(d) / "settings.sqlite";
                   writeFile(f, good);
                   if (::chown(f.c_str(), player, gid_t(-1)) != 0 || ::chmod(f.c_str(), 0) != 0) ADD_FAILURE() << "chmod";
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched, /*asAnotherUser=*/true},
        Damage{"ReadOnlyToThePlayer",
               [](const fs::path& r, const std::string& good, uid_t player) {
                   const std::string d = dataIn(r, player);
                   const fs::path f = fs::path(d) / "settings.sqlite";
                   writeFile(f, good);  // owned by the tests' user: another user, when that is root
                   if (::chmod(f.c_str(), 0444) != 0) ADD_FAILURE() << "chmod";
                   return d;
               },
               Sees::Career, kCannotSave, Sees::Career, kCannotSave, Fate::Untouched, /*asAnotherUser=*/true},
        Damage{"LockedByAnotherProcess",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::Career, kQuiet, Fate::Untouched, false, /*lockedAtFirst=*/true},
        Damage{"StoreIsAFolder",
               [](const fs::path& r, const std::string&, uid_t) {
                   const std::string d = dataIn(r);
                   fs::create_directories(fs::path(d) / "settings.sqlite" / "inside");
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched},
        // Symbolic links at the store's own names are never followed.
        Damage{"StoreIsADanglingLink",
               [](const fs::path& r, const std::string&, uid_t) {
                   const std::string d = dataIn(r);
                   fs::create_directories(r / "elsewhere");
                   fs::create_symlink(r / "elsewhere" / "made-by-the-game.sqlite", fs::path(d) / "settings.sqlite");
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched},
        Damage{"JournalIsALink",
               [](const fs::path& r, const std::string& good, uid_t) {
                   const std::string d = dataIn(r);
                   writeFile(fs::path(d) / "settings.sqlite", good);
                   writeFile(r / "victim.txt", "a file the game must not write\n");
                   fs::create_symlink(r / "victim.txt", fs::path(d) / "settings.sqlite-journal");
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched},
        // A data folder the player may not write in: said as it is.
        Damage{"ReadOnlyDataFolder",
               [](const fs::path& r, const std::string&, uid_t player) {
                   const std::string d = dataIn(r, player);
                   if (::chmod(d.c_str(), 0555) != 0) ADD_FAILURE() << "chmod";
                   return d;
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched, /*asAnotherUser=*/true, false,
               "Permission denied"},
        // A data folder that cannot be made.
        Damage{"DataFolderIsAFile",
               [](const fs::path& r, const std::string&, uid_t) {
                   writeFile(r / "plain", "a file where the data folder should be");
                   return (r / "plain").string();
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched, false, false,
               "plain is a file, not a folder"},
        Damage{"DataFolderUnderAFile",
               [](const fs::path& r, const std::string&, uid_t) {
                   writeFile(r / "plain", "a file where a folder should be");
                   return (r / "plain" / "grillvane").string();
               },
               Sees::FirstRun, kCannotSave, Sees::FirstRun, kCannotSave, Fate::Untouched, false, false,
               "plain is a file, not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
