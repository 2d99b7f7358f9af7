// The settings store: reads and fallbacks, durability across reopen and SIGKILL, corrupt and
// locked files, failing flushes, and the events it records.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "engine/store.h"
#include "store_steps.h"
#include "support/store_pages.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using testsupport::garblePages;
using testsupport::pagesOf;
using engine::StoreValue;

class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path_ = fs::temp_directory_path() / ("store-test-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }
    // Every entry whose name starts with `prefix`.
    std::vector<fs::path> matching(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(path_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }

private:
    fs::path path_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second connection to the same file, for faults another process could cause.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~OtherConnection() { sqlite3_close(db_); }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

TEST(SettingsStore, MissingKeysReadAsTheFallback) {
    SettingsStore s("");
    EXPECT_FALSE(s.getBoolForKey("Nothing"));
    EXPECT_TRUE(s.getBoolForKey("Nothing", true));
    EXPECT_EQ(s.getIntegerForKey("Nothing"), 0);
    EXPECT_EQ(s.getIntegerForKey("Nothing", 42), 42);
    EXPECT_EQ(s.getFloatForKey("Nothing"), 0.0f);
    EXPECT_EQ(s.getFloatForKey("Nothing", 1.5f), 1.5f);
    EXPECT_FALSE(s.contains("Nothing"));
    EXPECT_FALSE(s.isPersistent());
}

TEST(SettingsStore, WritesReplaceValuesAndReadAcrossTypes) {
    SettingsStore s("");
    s.setIntegerForKey("WhichDay", 5);
    s.setIntegerForKey("WhichDay", 7);  // a write replaces at once
    s.setBoolForKey("Flag", true);
    s.setFloatForKey("Ratio", 2.75f);
    s.setIntegerForKey("Zero", 0);

    struct Row {
        const char* key;
        bool asBool;
        int asInt;
        float asFloat;
    };
    for (const Row& r : {Row{"WhichDay", true, 7, 7.0f}, Row{"Flag", true, 1, 1.0f}, Row{"Ratio", true, 2, 2.75f},
                         Row{"Zero", false, 0, 0.0f}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(s.getBoolForKey(r.key, !r.asBool), r.asBool);
        EXPECT_EQ(s.getIntegerForKey(r.key, -1), r.asInt);
        EXPECT_EQ(s.getFloatForKey(r.key, -1.0f), r.asFloat);
        EXPECT_TRUE(s.contains(r.key));
    }
    // Lookups by a key built in a stack buffer, as the calendar does.
    char key[32];
    std::snprintf(key, sizeof key, "Which%s", "Day");
    EXPECT_EQ(s.getIntegerForKey(std::string_view(key)), 7);
    const auto all = s.entries();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.begin()->first, "Flag");  // sorted
}

TEST(SettingsStore, FlushThenReopenGivesBackEveryValue) {
    TempDir dir("reopen");
    const std::string path = dir.file("nested/deeper/settings.sqlite");  // folders are made
    std::map<std::string, StoreValue> written;
    {
        SettingsStore s(path);
        ASSERT_TRUE(s.isPersistent());
        char key[32];
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
                s.setBoolForKey(key, (m + d) % 3 == 0);
                std::snprintf(key, sizeof key, "TotalMoney_%d_%d", m, d);
                s.setIntegerForKey(key, m * 1000 + d - 400);
                std::snprintf(key, sizeof key, "Ratio_%d_%d", m, d);
                s.setFloatForKey(key, float(m) / float(d));
            }
        }
        EXPECT_EQ(s.dirtyCount(), 372u * 3);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(s.dirtyCount(), 0u);
        written = s.entries();
    }
    SettingsStore again(path);
    EXPECT_TRUE(again.isPersistent());
    EXPECT_EQ(again.dirtyCount(), 0u);
    EXPECT_EQ(again.entries(), written);  // same keys, same types, same bits
    EXPECT_EQ(again.getIntegerForKey("TotalMoney_12_31"), 12031 - 400);
    EXPECT_TRUE(std::holds_alternative<float>(again.entries().at("Ratio_3_7")));
}

TEST(SettingsStore, ATypeChangeIsStoredAndAnEqualWriteCostsNothing) {
    TempDir dir("types");
    const std::string path = dir.file("settings.sqlite");
    {
        SettingsStore s(path);
        s.setIntegerForKey("K", 1);
        ASSERT_TRUE(s.flush());
        s.setIntegerForKey("K", 1);
        EXPECT_EQ(s.dirtyCount(), 0u) << "the same value again is already on disk";
        s.setBoolForKey("K", true);  // same number, other type
        EXPECT_EQ(s.dirtyCount(), 1u);
        ASSERT_TRUE(s.flush());
    }
    SettingsStore again(path);
    EXPECT_TRUE(std::holds_alternative<bool>(again.entries().at("K")));
}

TEST(SettingsStore, ACleanShutdownKeepsUnflushedWrites) {
    TempDir dir("shutdown");
    const std::string path = dir.file("settings.sqlite");
    { SettingsStore(path).setIntegerForKey("Late", 9); }
    EXPECT_EQ(SettingsStore(path).getIntegerForKey("Late"), 9);
}

// Files SQLite finds damaged or not a database: each is moved aside untouched and the store
// starts empty. A folder in the file's place is not damage: it is left alone and the store runs
// in memory, saying why.
// A damaged store is moved aside byte for byte, and the store starts from every entry of it that
// still reads back whole: each one exactly as it was written, in the fresh file at once.
TEST(SettingsStore, DamagedFilesAreMovedAsideAndWhatReadsBackWholeIsKept) {
    TempDir dir("corrupt");
    const std::string good = dir.file("good.sqlite");
    std::map<std::string, StoreValue> written;
    {
        SettingsStore s(good);
        for (int i = 0; i < 2000; ++i) {
            const std::string key = "Key_" + std::to_string(i);
            if (i % 3 == 0) s.setIntegerForKey(key, i), written[key] = i;
            else if (i % 3 == 1) s.setBoolForKey(key, i % 2 == 0), written[key] = i % 2 == 0;
            else s.setFloatForKey(key, float(i) / 8), written[key] = float(i) / 8;
        }
        ASSERT_TRUE(s.flush());
    }
    const std::string goodBytes = readAll(good);
    ASSERT_GT(goodBytes.size(), 16384u);
    const std::vector<int> indexPages = pagesOf(good, "sqlite_autoindex_kv_1");
    const std::vector<int> tablePages = pagesOf(good, "kv");
    ASSERT_GT(indexPages.size(), 2u) << "no page list (dbstat)";
    ASSERT_GT(tablePages.size(), 10u);

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t atLeast, atMost;  // entries that read back whole
        bool asDirectory = false;
    };
    std::string everywhere = goodBytes;
    for (std::size_t i = 4096; i < everywhere.size(); i += 7) everywhere[i] = char(everywhere[i] ^ 0x5A);
    const std::size_t all = written.size();
    const std::vector<Case> cases = {
        {"text", "this is not a database, just some text\n", 0, 0},
        {"header only", goodBytes.substr(0, 100), 0, 0},
        {"garbled everywhere", everywhere, 0, 0},
        {"directory", "", 0, 0, true},
        // The index alone is damaged: every row is still there.
        {"index pages", garblePages(goodBytes, indexPages), all, all},
        // One page of rows in the middle of the table: the rows on either side of it.
        {"one page of rows", garblePages(goodBytes, {tablePages[tablePages.size() / 2]}), all - all / 5, all - 1},
        // Cut short: the rows in the part that is left.
        {"truncated", goodBytes.substr(0, goodBytes.size() / 3), all / 10, all / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("bad-") + std::to_string(&c - cases.data()) + ".sqlite");
        if (c.asDirectory) {
            fs::create_directories(path);
            writeAll(path + "/inside.txt", "kept");
        } else {
            writeAll(path, c.bytes);
        }
        std::map<std::string, StoreValue> recovered;
        {
            SettingsStore s(path);
            EXPECT_EQ(s.isPersistent(), !c.asDirectory);
            EXPECT_EQ(s.problem().empty(), !c.asDirectory) << s.problem();
            recovered = s.entries();
            EXPECT_EQ(s.recoveredCount(), recovered.size());
            EXPECT_EQ(s.dirtyCount(), 0u) << "what was read back is in the fresh file already";
            s.setIntegerForKey("Fresh", 1);
            EXPECT_EQ(s.flush(), !c.asDirectory);
        }
        EXPECT_GE(recovered.size(), c.atLeast);
        EXPECT_LE(recovered.size(), c.atMost);
        for (const auto& [key, value] : recovered) {
            const auto it = written.find(key);
            ASSERT_NE(it, written.end()) << key << " was never written";
            EXPECT_TRUE(it->second == value) << key << " reads back otherwise than it was written";
        }
        const auto aside = dir.matching(fs::path(path).filename().string() + ".corrupt-");
        if (c.asDirectory) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(readAll(path + "/inside.txt"), "kept");
            continue;
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readAll(aside[0].string()), c.bytes) << "moved, not changed";
        EXPECT_TRUE(dir.matching(aside[0].filename().string() + ".").empty()) << "the copy read from is gone";
        SettingsStore again(path);
        EXPECT_EQ(again.getIntegerForKey("Fresh"), 1) << "the fresh file works";
        EXPECT_EQ(again.entries().size(), recovered.size() + 1) << "and holds what was read back";
        EXPECT_TRUE(again.setAside().empty()) << "a sound file is not set aside";
    }

    // A table of another shape is not ours either.
    const std::string foreign = dir.file("foreign.sqlite");
    { OtherConnection(foreign).exec("CREATE TABLE kv(something); INSERT INTO kv VALUES(1);"); }
    EXPECT_TRUE(SettingsStore(foreign).entries().empty());
    EXPECT_EQ(dir.matching("foreign.sqlite.corrupt-").size(), 1u);
}

TEST(SettingsStore, RepeatedCorruptionGetsDistinctNames) {
    TempDir dir("again");
    const std::string path = dir.file("settings.sqlite");
    for (int i = 0; i < 3; ++i) {
        writeAll(path, "garbage " + std::to_string(i));
        SettingsStore s(path);
        EXPECT_TRUE(s.isPersistent());
    }
    const auto aside = dir.matching("settings.sqlite.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> contents;
    for (const auto& p : aside) contents.insert(readAll(p.string()));
    EXPECT_EQ(contents, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST(SettingsStore, AFailedFlushKeepsValuesDirtyAndTheNextFlushWritesThem) {
    TempDir dir("busy");
    const std::string path = dir.file("settings.sqlite");
    SettingsStore s(path);
    s.setIntegerForKey("Before", 1);
    ASSERT_TRUE(s.flush());

    OtherConnection other(path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);  // another writer holds the file
    s.setIntegerForKey("During", 2);
    s.setBoolForKey("Flag", true);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.dirtyCount(), 2u);
    EXPECT_EQ(s.getIntegerForKey("During"), 2);
    EXPECT_TRUE(s.getBoolForKey("Flag"));
    EXPECT_FALSE(s.flush()) << "still locked";
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);

    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.dirtyCount(), 0u);
    SettingsStore reader(path);
    EXPECT_EQ(reader.getIntegerForKey("Before"), 1);
    EXPECT_EQ(reader.getIntegerForKey("During"), 2);
    EXPECT_TRUE(reader.getBoolForKey("Flag"));
}

// The commit listener hears of each flush that put changed keys into the file, and of nothing
// else: not a flush with nothing to write, not one that failed, not a store in memory.
TEST(SettingsStore, TheCommitListenerHearsOnlyOfWrittenFlushes) {
    TempDir dir("listener");
    const std::string path = dir.file("settings.sqlite");
    SettingsStore s(path);
    int commits = 0;
    s.setCommitListener([&] { ++commits; });
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(commits, 0) << "nothing was written";
    s.setIntegerForKey("Day", 3);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(commits, 1);

    OtherConnection other(path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    s.setIntegerForKey("Day", 4);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(commits, 1) << "a failed flush is no commit";
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(commits, 2);

    SettingsStore memory("");
    int memoryCommits = 0;
    memory.setCommitListener([&] { ++memoryCommits; });
    memory.setIntegerForKey("Day", 1);
    memory.flush();
    EXPECT_EQ(memoryCommits, 0);
}

TEST(SettingsStore, AFileLockedAtOpenIsLeftAloneAndTheStoreRunsInMemory) {
    TempDir dir("locked");
    const std::string path = dir.file("settings.sqlite");
    {
        SettingsStore s(path);
        s.setIntegerForKey("Kept", 5);
        ASSERT_TRUE(s.flush());
    }
    OtherConnection other(path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        SettingsStore s(path);
        EXPECT_FALSE(s.isPersistent());
        s.setIntegerForKey("Kept", 6);
        EXPECT_FALSE(s.flush());
    }
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_TRUE(dir.matching("settings.sqlite.corrupt-").empty());
    EXPECT_EQ(SettingsStore(path).getIntegerForKey("Kept"), 5);
}

// A link put at the journal's name while the game runs is never written through: the flush
// fails, the value stays in memory for the next flush, the linked file is as it was. Folders
// above the store may be links; the store itself still saves through them.
TEST(SettingsStore, ALinkAtTheJournalIsNeverWrittenThrough) {
    TempDir dir("journal-link");
    fs::create_directories(dir.path() / "real");
    fs::create_symlink(dir.path() / "real", dir.path() / "linked");
    const std::string path = dir.file("linked/settings.sqlite");
    const std::string victim = dir.file("victim.txt");
    writeAll(victim, "not the game's\n");
    {
        SettingsStore s(path);
        ASSERT_TRUE(s.isPersistent()) << s.problem();
        s.setIntegerForKey("Before", 1);
        ASSERT_TRUE(s.flush());
        fs::create_symlink(victim, path + "-journal");
        s.setIntegerForKey("During", 2);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.dirtyCount(), 1u);
        EXPECT_EQ(readAll(victim), "not the game's\n");
        fs::remove(path + "-journal");
        EXPECT_TRUE(s.flush());
    }
    SettingsStore again(path);
    EXPECT_EQ(again.getIntegerForKey("Before"), 1);
    EXPECT_EQ(again.getIntegerForKey("During"), 2);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("real/settings.sqlite"))));
}

TEST(SettingsStore, NoPlaceForAFileRunsInMemory) {
    TempDir dir("nowhere");
    writeAll(dir.file("plain-file"), "x");
    // The folder the store wants is a file: nothing can be created there, even as root.
    SettingsStore s(dir.file("plain-file/sub/settings.sqlite"));
    EXPECT_FALSE(s.isPersistent());
    s.setIntegerForKey("A", 3);
    EXPECT_EQ(s.getIntegerForKey("A"), 3);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.dirtyCount(), 1u);
    EXPECT_EQ(readAll(dir.file("plain-file")), "x");
}

// A writer killed at a random moment during a run of flushes: on reopen every key holds the
// same generation, one that was flushed (or the one in flight), never a mix.
// How SQLite deletes each journal: the deletion is the moment a commit is made, and only a
// deletion followed by a sync of the folder survives a power cut just after it.
namespace journals {
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
std::vector<int> deletes;  // the syncDir flag of each journal deletion

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
    const std::string n(name);
    if (n.size() > 8 && n.compare(n.size() - 8, 8, "-journal") == 0) deletes.push_back(syncDir);
    return real->xDelete(real, name, syncDir);
}
}  // namespace journals

TEST(SettingsStore, ACommitIsOnTheDiskWhenFlushReturns) {
    journals::real = sqlite3_vfs_find(nullptr);
    journals::shim = *journals::real;
    journals::shim.zName = "grillvane-journal-watch";
    journals::shim.xDelete = journals::deleteFile;
    ASSERT_EQ(sqlite3_vfs_register(&journals::shim, 1), SQLITE_OK);
    journals::deletes.clear();
    TempDir dir("durable");
    {
        SettingsStore s(dir.file("settings.sqlite"));
        for (int day = 1; day <= 3; ++day) {
            s.setIntegerForKey("TotalMoney_1_" + std::to_string(day), day * 10);
            ASSERT_TRUE(s.flush());
        }
    }
    sqlite3_vfs_unregister(&journals::shim);
    sqlite3_vfs_register(journals::real, 1);
    ASSERT_GE(journals::deletes.size(), 3u) << "each flush commits by deleting its journal";
    for (int syncDir : journals::deletes) EXPECT_EQ(syncDir, 1) << "a journal deleted without a sync of its folder";
}

TEST(SettingsStore, AKilledWriterLeavesTheLastFlushWhole) {
    TempDir dir("kill");
    const std::string path = dir.file("settings.sqlite");
    constexpr int kKeys = 40;
    std::mt19937 random(12345);
    int previous = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SettingsStore s(path);
            int gen = s.getIntegerForKey("Gen_0");
            for (int n = 0; n < 100000; ++n) {
                ++gen;
                for (int k = 0; k < kKeys; ++k) s.setIntegerForKey("Gen_" + std::to_string(k), gen);
                s.setFloatForKey("Half", float(gen) / 2.0f);
                if (s.flush() && ::write(fds[1], &gen, sizeof gen) != sizeof gen) break;
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        int confirmed = 0, got = 0;
        for (int i = 0; i < 3 && ::read(fds[0], &got, sizeof got) == sizeof got; ++i) confirmed = got;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer was still running when killed";
        while (::read(fds[0], &got, sizeof got) == sizeof got) confirmed = got;
        ::close(fds[0]);
        ASSERT_GT(confirmed, previous);

        SettingsStore s(path);
        ASSERT_TRUE(s.isPersistent());
        EXPECT_TRUE(dir.matching("settings.sqlite.corrupt-").empty());
        const int gen = s.getIntegerForKey("Gen_0");
        EXPECT_GE(gen, confirmed);
        EXPECT_LE(gen, confirmed + 1);
        for (int k = 1; k < kKeys; ++k) ASSERT_EQ(s.getIntegerForKey("Gen_" + std::to_string(k)), gen) << k;
        EXPECT_EQ(s.getFloatForKey("Half"), float(gen) / 2.0f);
        previous = gen;
    }
}

// A launch killed at each file step of making a store whole, then launched again. Recovering a
// damaged store: the folder always holds the damaged store (recovered again at the next launch)
// or the whole recovered one, never an empty store that would start the career afresh. Making
// a new one: never an empty file. A kill between two steps is one at the step before.
TEST(SettingsStore, AKillAtEachStepOfARecoveryLosesNothing) {
    TempDir dir("recovery-steps");
    const std::string made = dir.file("made.sqlite");
    constexpr int kKeys = 300;
    {
        SettingsStore s(made);
        for (int k = 0; k < kKeys; ++k) s.setIntegerForKey("Key_" + std::to_string(k), k * 7);
        ASSERT_TRUE(s.flush());
    }
    // The key index damaged: SQLite refuses the file, and every row still reads back whole.
    const std::string damaged = garblePages(readAll(made), pagesOf(made, "sqlite_autoindex_kv_1"));
    // A journal that was never played (its header zeroed) stands beside it and goes aside too.
    const std::string oldJournal(512, '\0');

    struct Case {
        const char* step;
        bool damagedStore;  // else a new store in an empty folder
    };
    const Case cases[] = {{"set aside", true}, {"built", true}, {"companions gone", true}, {"in place", true},
                          {"built", false}, {"in place", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.damagedStore ? "recovering, killed at " : "new, killed at ") + c.step);
        const fs::path folder = dir.path() / (std::string(c.step) + (c.damagedStore ? "-damaged" : "-new"));
        fs::create_directories(folder);
        const std::string path = (folder / "settings.sqlite").string();
        if (c.damagedStore) {
            writeAll(path, damaged);
            writeAll(path + "-journal", oldJournal);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static const char* killAt = c.step;
            engine::storeStepHook = [](const char* step) {
                if (std::string_view(step) == killAt) ::raise(SIGKILL);
            };
            SettingsStore s(path);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was never reached: " << status;

        // What the kill left: the damaged store, or a whole one; never an empty file.
        std::error_code ec;
        if (fs::exists(path)) {
            EXPECT_GT(fs::file_size(path, ec), 0u);
            if (readAll(path) != damaged) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
                int count = -1;
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                    count = sqlite3_column_int(st, 0);
                sqlite3_finalize(st);
                sqlite3_close(db);
                EXPECT_EQ(count, c.damagedStore ? kKeys : 0) << "the store in place is not the whole recovered one";
            }
        } else {
            EXPECT_FALSE(c.damagedStore) << "the damaged store went before a whole one took its place";
        }

        // The next launch.
        {
            SettingsStore s(path);
            ASSERT_TRUE(s.isPersistent()) << s.problem();
            EXPECT_EQ(s.entries().size(), c.damagedStore ? std::size_t(kKeys) : 0u);
            for (int k = 0; k < kKeys && c.damagedStore; ++k) ASSERT_EQ(s.getIntegerForKey("Key_" + std::to_string(k)), k * 7) << k;
            s.setBoolForKey("PlaysOn", true);
            EXPECT_TRUE(s.flush());
        }
        EXPECT_FALSE(fs::exists(path + ".recovering")) << "a half-made store was left beside it";
        if (c.damagedStore) {
            bool keptAsFound = false;
            for (const fs::path& p : std::vector<fs::path>(fs::directory_iterator(folder), {}))
                if (p.filename().string().rfind("settings.sqlite.corrupt-", 0) == 0 && !p.string().ends_with("-journal"))
                    keptAsFound = keptAsFound || (readAll(p.string()) == damaged && readAll(p.string() + "-journal") == oldJournal);
            EXPECT_TRUE(keptAsFound) << "the damaged store and its journal are not set aside as they were found";
        }
        EXPECT_TRUE(SettingsStore(path).getBoolForKey("PlaysOn"));
    }
}

// One owner of a store file: a second store on the same file (another game on the same folder)
// reads it as it stands, plays in memory and never writes it; the owner's saves are never
// undone by it. Once the owner has gone, the other may claim the file: it reads it anew, as the
// owner left it, and saves to it from then on.
TEST(SettingsStoreOwner, ASecondStoreOnTheFileReadsItAndNeverWritesIt) {
    TempDir dir("owner");
    const std::string path = dir.file("settings.sqlite");
    auto first = std::make_unique<SettingsStore>(path);
    ASSERT_TRUE(first->owned());
    first->setIntegerForKey("WhichDate", 17);
    ASSERT_TRUE(first->flush());

    SettingsStore second(path);
    EXPECT_EQ(second.owner(), engine::StoreOwner::AnotherGame);
    EXPECT_FALSE(second.isPersistent());
    EXPECT_NE(second.problem().find("another game"), std::string::npos) << second.problem();
    EXPECT_EQ(second.getIntegerForKey("WhichDate"), 17) << "the file is read as it stands";
    EXPECT_FALSE(second.claim()) << "the owner still holds it";

    // Both play on: the owner wins up to the 20th, the other one day of its own.
    first->setIntegerForKey("WhichDate", 20);
    ASSERT_TRUE(first->flush());
    second.setIntegerForKey("WhichDate", 18);
    second.setBoolForKey("OnlyTheSecond", true);
    EXPECT_FALSE(second.flush());
    first.reset();
    EXPECT_EQ(second.getIntegerForKey("WhichDate"), 18) << "nothing changes under a game that plays in memory";
    {
        // A third look, after the owner has gone and while the second still plays: the owner's.
        SettingsStore look(path);
        EXPECT_EQ(look.getIntegerForKey("WhichDate"), 20);
        EXPECT_FALSE(look.contains("OnlyTheSecond"));
    }

    ASSERT_TRUE(second.claim());
    EXPECT_TRUE(second.owned());
    EXPECT_TRUE(second.isPersistent());
    EXPECT_EQ(second.problem(), "");
    EXPECT_EQ(second.getIntegerForKey("WhichDate"), 20) << "a claim reads the file anew";
    EXPECT_FALSE(second.contains("OnlyTheSecond")) << "what was never saved is not the saved progress";
    EXPECT_EQ(second.dirtyCount(), 0u);
    second.setIntegerForKey("WhichDate", 21);
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(SettingsStore(dir.file("settings.sqlite")).getIntegerForKey("WhichDate"), 21);
}

// release() hands the file over with everything saved; the released store plays on in memory.
TEST(SettingsStoreOwner, AReleaseSavesWhatIsDirtyAndLetsAnotherOwnerIn) {
    TempDir dir("release");
    const std::string path = dir.file("settings.sqlite");
    SettingsStore first(path);
    first.setIntegerForKey("Coins", 5);
    int told = 0;
    first.setOwnerListener([&] { ++told; });
    ASSERT_TRUE(first.release("the page went to the background"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(first.owner(), engine::StoreOwner::NoOne);
    EXPECT_FALSE(first.isPersistent());
    EXPECT_EQ(first.problem(), "the page went to the background");
    first.setIntegerForKey("Coins", 6);
    EXPECT_EQ(first.getIntegerForKey("Coins"), 6);

    SettingsStore second(path);
    ASSERT_TRUE(second.owned()) << second.problem();
    EXPECT_EQ(second.getIntegerForKey("Coins"), 5) << "the release saved what was dirty";
    second.setIntegerForKey("Coins", 9);
    ASSERT_TRUE(second.flush());
    EXPECT_FALSE(first.claim());
    EXPECT_EQ(told, 1) << "a claim that fails changes nothing";
}

// A host that decides (a web page's lock): the store opens reading, claims when told, and hears
// that another game owns the file now.
TEST(SettingsStoreOwner, AHostDecidesWhoOwnsTheFile) {
    TempDir dir("host");
    const std::string path = dir.file("settings.sqlite");
    {
        SettingsStore s(path);
        s.setIntegerForKey("Day", 3);
    }
    SettingsStore s(path, engine::StoreOwnership::Host);
    EXPECT_EQ(s.owner(), engine::StoreOwner::NoOne);
    EXPECT_FALSE(s.isPersistent());
    EXPECT_EQ(s.getIntegerForKey("Day"), 3);
    ASSERT_TRUE(s.claim());
    EXPECT_TRUE(s.isPersistent());
    s.setIntegerForKey("Day", 4);
    s.heldElsewhere("another tab saves the progress now");
    EXPECT_EQ(s.owner(), engine::StoreOwner::AnotherGame);
    EXPECT_EQ(s.problem(), "another tab saves the progress now");
    EXPECT_EQ(SettingsStore(path).getIntegerForKey("Day"), 4) << "the owner saved what was dirty before it gave way";
}

// The lock goes with the process that held it, however it ends.
TEST(SettingsStoreOwner, AKilledOwnerLeavesTheFileToTheNext) {
    TempDir dir("killed-owner");
    const std::string path = dir.file("settings.sqlite");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        SettingsStore s(path);
        s.setIntegerForKey("Owner", int(::getpid()));
        const char ready = s.owned() && s.flush() ? 'y' : 'n';
        if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    char ready = 0;
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    ::close(fds[0]);
    ASSERT_EQ(ready, 'y');
    {
        SettingsStore s(path);
        EXPECT_EQ(s.owner(), engine::StoreOwner::AnotherGame);
        EXPECT_EQ(s.getIntegerForKey("Owner"), int(child));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    SettingsStore s(path);
    EXPECT_TRUE(s.owned());
    EXPECT_TRUE(s.isPersistent());
    EXPECT_EQ(s.getIntegerForKey("Owner"), int(child));
}

class SettingsStoreEvents : public enginetest::EngineTest {};

TEST_F(SettingsStoreEvents, WritesAndFlushesAreRecorded) {
    SettingsStore& s = rt_->store();
    ASSERT_TRUE(s.isPersistent());
    rt_->events().clear();
    s.setBoolForKey("B", true);
    s.setIntegerForKey("I", -3);
    s.setFloatForKey("F", 0.5f);
    EXPECT_TRUE(s.flush());
    const auto events = eventsOfKind("store");
    ASSERT_EQ(events.size(), 4u);
    struct Row {
        const char* key;
        const char* type;
        nlohmann::json value;
    };
    const Row rows[] = {{"B", "bool", true}, {"I", "int", -3}, {"F", "float", 0.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i]["op"], "set");
        EXPECT_EQ(events[i]["key"], rows[i].key);
        EXPECT_EQ(events[i]["type"], rows[i].type);
        EXPECT_EQ(events[i]["value"], rows[i].value);
    }
    EXPECT_EQ(events[3]["op"], "flush");
    EXPECT_FALSE(events[3].contains("key"));
}

TEST_F(SettingsStoreEvents, AChangeOfOwnerIsRecorded) {
    SettingsStore& s = rt_->store();
    ASSERT_TRUE(s.owned());
    rt_->events().clear();
    ASSERT_TRUE(s.release("for a test"));
    ASSERT_TRUE(s.claim());
    const auto events = eventsOfKind("store");
    std::vector<std::string> owners;
    for (const auto& e : events)
        if (e["op"] == "owner") owners.push_back(e["owner"].get<std::string>() + ": " + e["reason"].get<std::string>());
    EXPECT_EQ(owners, (std::vector<std::string>{"no-one: for a test", "this-game: claimed"}));
}

// A host that keeps the folder in a step of its own (a web page's write-back to the browser's
// storage) reports how that step ended: the player hears once that progress cannot be saved, the
// step is asked for again at every save until it keeps, and hears once when it does.
TEST_F(SettingsStoreEvents, AHostThatCannotKeepTheFolderIsToldOnceAndAskedAgainAtEverySave) {
    SettingsStore& s = rt_->store();
    int asked = 0;
    s.setCommitListener([&] { ++asked; });
    rt_->events().clear();
    s.setBoolForKey("Won", true);
    ASSERT_TRUE(s.flush());
    ASSERT_EQ(asked, 1);
    s.keepFailed("the browser's storage for this site is full");
    s.keepFailed("the browser's storage for this site is full");
    EXPECT_TRUE(s.lastFlushFailed());
    EXPECT_EQ(s.failureReason(), "the browser's storage for this site is full");
    auto messages = eventsOfKind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["title"], "Progress cannot be saved");
    EXPECT_EQ(messages[0]["text"],
              "Progress cannot be saved: the browser's storage for this site is full. The game keeps your progress "
              "while it runs and tries again at the next save.");
    // A save with nothing new still asks the host to try again; a save that writes does too.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(asked, 2);
    s.setIntegerForKey("Day", 4);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(eventsOfKind("message").size(), 1u) << "a flush into the file does not mean the folder is kept";
    s.kept();
    s.kept();
    EXPECT_FALSE(s.lastFlushFailed());
    EXPECT_EQ(s.failureReason(), "");
    messages = eventsOfKind("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]["title"], "Progress saved");
    // Kept again: a save with nothing new asks nothing more of the host.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(asked, 3);
}

}  // namespace
