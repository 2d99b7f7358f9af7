// The settings store under the whole game: the game killed at random moments while it plays,
// a disk that fills up in the middle of a flush, and a store that stops taking writes while the
// player plays on (who hears of it once, and once more when saving works again).
//
// The killed and full-disk games run the bot player in a forked child on a real SQLite file (the
// store that stops taking writes is the runner binary driven by a script). The child reports every
// commit through a pipe: a small SQLite VFS over the default one sees the rollback journal
// deleted (the moment a transaction commits in journal_mode DELETE) and sends a fingerprint of
// the store's content just before ("P", in flight) and after ("C", committed). A journal is
// also deleted after a rollback; then the database file's change counter (bytes 24..27 of its
// header, raised by every commit) is where it was when the journal was opened ("R").
// After the child dies the parent reopens the file: it must hold exactly the last committed
// state, or the one that was in flight when the kill landed, never anything else; and what it
// holds must be one career (a won day's record never without the advance it earned). In step
// with the parent, the child waits at each commit, so that a kill can land exactly there.
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "bot_player.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "scene_view.h"
#include "whole_support.h"

namespace {

using namespace whole;

// --- the commit reporter of the child ---
namespace commits {

struct Message {
    char phase;  // 'P' commit in flight, 'C' committed, 'R' rolled back, 'X' the journal stayed
    char pad[7];
    std::uint64_t state;
};

sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
int pipeFd = -1;
int goOnFd = -1;  // in step with the parent: a byte from it before going on after a 'P' or 'C'

bool ready = false;  // set once the game's runtime (and its store) exists
long long counterAtBegin = -1;  // the database's change counter when the journal was opened

// The change counter in the header of a database file; -1 when it has no header yet.
long long changeCounter(const std::string& dbPath) {
    const int fd = ::open(dbPath.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    unsigned char b[4];
    const bool ok = ::pread(fd, b, 4, 24) == 4;
    ::close(fd);
    return ok ? (long long)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3] : -1;
}

std::string databaseOf(const char* journal) {
    const std::string j(journal);
    return j.substr(0, j.size() - 8);
}

void send(char phase, std::uint64_t state) {
    Message m{};
    m.phase = phase;
    m.state = state;
    if (::write(pipeFd, &m, sizeof m) != sizeof m) ::_exit(3);
    char go = 0;
    if (goOnFd >= 0 && (phase == 'P' || phase == 'C') && ::read(goOnFd, &go, 1) != 1) goOnFd = -1;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
    const std::size_t n = std::strlen(name);
    const bool journal = n > 8 && std::strcmp(name + n - 8, "-journal") == 0;
    const bool report = journal && ready;
    // Inside a flush the store's memory holds exactly what the transaction writes.
    const std::uint64_t state = report ? fingerprint(engine::store().entries()) : 0;
    if (report && changeCounter(databaseOf(name)) == counterAtBegin) {
        const int rc = real->xDelete(real, name, syncDir);
        send('R', state);
        return rc;
    }
    if (report) send('P', state);
    const int rc = real->xDelete(real, name, syncDir);
    if (report) send(rc == SQLITE_OK ? 'C' : 'X', state);
    return rc;
}

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name) counterAtBegin = changeCounter(databaseOf(name));  // a transaction begins
    return real->xOpen(real, name, file, flags, outFlags);
}

void install(int fd, int goOn = -1) {
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "grillvane-commit-reporter";
    shim.xDelete = deleteFile;
    shim.xOpen = openFile;
    sqlite3_vfs_register(&shim, 1);
    pipeFd = fd;
    goOnFd = goOn;
}

}  // namespace commits

// What the parent has heard of the child's commits.
struct Heard {
    std::uint64_t committed = 0;
    std::optional<std::uint64_t> inFlight;
    int commits = 0, rollbacks = 0;
    std::vector<std::pair<char, long long>> extra;  // other messages ('F' failed flushes, 'D' days)

    void take(const commits::Message& m) {
        if (m.phase == 'P') inFlight = m.state;
        else if (m.phase == 'C') {
            committed = m.state;
            inFlight.reset();
            ++commits;
        } else if (m.phase == 'R') {
            inFlight.reset();
            ++rollbacks;
        } else if (m.phase != 'X') {
            extra.emplace_back(m.phase, static_cast<long long>(m.state));
        }
    }
    long long value(char phase) const {
        for (const auto& [p, v] : extra)
            if (p == phase) return v;
        return -1;
    }
};

// Reads one message, waiting up to `ms`; false on time-out or end.
bool readMessage(int fd, commits::Message& m, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    return ::read(fd, &m, sizeof m) == sizeof m;
}

std::uint64_t storedState(const std::string& path) {
    engine::SettingsStore s(path);
    return fingerprint(s.entries());
}

std::string dayKey(const char* format, int month, int date) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, month, date);
    return buf;
}

// What a store must hold whenever the game may die: one career. The stored position is a
// reached date; and every date whose stored record is a won day has the advance it earned: the
// next working date reached and the position on it or beyond. Empty when it holds; else what
// is wrong.
std::string careerIncoherence(const std::string& path) {
    engine::SettingsStore s(path);
    if (!s.contains("WhichDay")) return s.entries().empty() ? "" : "a store without a career position";
    const bot::CareerDate at{s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
    if (!s.getBoolForKey(dayKey("DateFill_%d_%d", at.month, at.date))) return "the stored position " + at.str() + " is not reached";
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const std::string earned = dayKey("TotalGetMoney_%d_%d", m, d);
            if (!s.contains(earned) || s.getIntegerForKey(earned) < s.getIntegerForKey(dayKey("TotalTaskMoney_%d_%d", m, d), 1))
                continue;
            const bot::CareerDate won{m, d, 31 * (m - 1) + d};
            const bot::CareerDate next = bot::nextAfterWin(won);
            if (!s.getBoolForKey(dayKey("DateFill_%d_%d", next.month, next.date)) || at.day < next.day)
                return "the record of " + won.str() + " is a won day, but the career stands on " + at.str() +
                       (s.getBoolForKey(dayKey("DateFill_%d_%d", next.month, next.date)) ? "" : " and " + next.str() + " is not reached");
        }
    return "";
}

// A game played by the bot in a forked child, reporting its commits on `fd`; never returns.
[[noreturn]] void playInChild(int fd, const std::string& dataDir, std::uint64_t seed,
                              const std::function<void(int, const std::string&)>& onDay = {}, int goOnFd = -1,
                              int days = 1000) {
    commits::install(fd, goOnFd);
    bot::Options o;
    o.dataDir = dataDir;
    o.seed = seed;
    o.resume = true;
    o.careerDays = days;
    o.loseEvery = days < 5 ? 0 : 5;
    o.calendarEvery = 3;
    o.replayEvery = 0;
    o.pauseEvery = 0;
    o.relaunchEvery = 0;
    o.timeAttackWins = 0;
    o.creatorRounds = 0;
    o.onRuntime = [](engine::Runtime&) {
        commits::ready = true;
        commits::send('S', 0);  // started
    };
    int day = 0;
    if (onDay) o.progress = [&](const std::string& line) {
        if (line.rfind("won", 0) == 0 || line.rfind("lost", 0) == 0) onDay(++day, line);
    };
    bot::Player player(o);
    const bot::Report r = player.run();
    int failedFlushes = 0;
    for (const auto& f : r.failures) failedFlushes += f.find("store: flush of") != std::string::npos;
    commits::send('F', std::uint64_t(failedFlushes));
    commits::send('D', std::uint64_t(r.daysPlayed));
    ::_exit(0);
}

TEST(StoreFaults, AGameKilledAtRandomMomentsReopensWithItsLastCommit) {
    TempDir dir("killed");
    const std::string data = dir.str("data");
    const std::string file = data + "/settings.sqlite";
    fs::create_directories(data);
    std::mt19937 random(20260611);
    std::uint64_t last = storedState(file);  // an empty store to begin with
    int inFlightAtKill = 0, landedOnInFlight = 0, totalCommits = 0;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // More days than a round can play: the child is always killed, never done.
            playInChild(fds[1], data, std::uint64_t(round) + 1, {}, -1, std::numeric_limits<int>::max());
        }
        ::close(fds[1]);
        Heard heard;
        heard.committed = last;
        // Even rounds: killed a random while after the game has started writing. Odd rounds:
        // killed as a commit is on its way (after the n-th "P", a few microseconds later).
        const bool atCommit = round % 2 == 1;
        const int nth = std::uniform_int_distribution<int>(1, 40)(random);
        const auto pause = std::chrono::microseconds(
            atCommit ? std::uniform_int_distribution<int>(0, 400)(random) : std::uniform_int_distribution<int>(5000, 150000)(random));
        commits::Message m{};
        int seenP = 0;
        bool started = false;
        // Once the year is won, replays that keep their date's better record commit nothing:
        // the n-th commit may never come, and the kill comes at the deadline instead. The
        // deadline counts from the game's start ('S'): a launch under the sanitizers on a busy
        // machine can take longer than a round's play.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!readMessage(fds[0], m, 20)) continue;
            heard.take(m);
            if (m.phase == 'S') deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            if (m.phase == 'P') ++seenP;
            if (!started && m.phase == 'C') started = true;
            if ((atCommit && m.phase == 'P' && seenP >= nth) || (!atCommit && started)) break;
        }
        std::this_thread::sleep_for(pause);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended on its own before it was killed (status " << status << ")";
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (::read(fds[0], &m, sizeof m) == sizeof m) heard.take(m);
        ::close(fds[0]);
        totalCommits += heard.commits;

        const std::uint64_t now = storedState(file);
        const bool inFlight = heard.inFlight.has_value();
        inFlightAtKill += inFlight;
        EXPECT_TRUE(now == heard.committed || (inFlight && now == *heard.inFlight))
            << "the reopened store holds neither the last committed state nor the one in flight";
        if (inFlight && now == *heard.inFlight) ++landedOnInFlight;
        EXPECT_EQ(careerIncoherence(file), "");
        EXPECT_TRUE(entriesStartingWith(data, "settings.sqlite.corrupt").empty()) << "a killed game left a store taken for corrupt";
        // What a launch makes beside the store on its way (a store built whole before it takes
        // its place, copies it reads) is gone once the store has opened again.
        EXPECT_TRUE(entriesStartingWith(data, "settings.sqlite.recovering").empty());
        EXPECT_TRUE(entriesStartingWith(data, "settings.sqlite.reading").empty());
        last = now;
    }
    EXPECT_GT(totalCommits, 3 * kRounds) << "the killed games were playing and writing";
    std::printf("[ info ] %d rounds, %d commits, killed %d times with a commit in flight (%d of them had landed)\n", kRounds,
                totalCommits, inFlightAtKill, landedOnInFlight);

    // The real launch over what the kills left: the runner binary reads the same store, and the
    // game plays on from it.
    {
        Game g({"--headless", "--script", "-", "--seed", "3", "--data-dir", data});
        const json st = g.ask("store");
        ASSERT_TRUE(st.is_object());
        std::map<std::string, engine::StoreValue> entries;
        for (const auto& [k, v] : st["store"].items()) {
            if (v.is_boolean()) entries[k] = v.get<bool>();
            else if (v.is_number_integer()) entries[k] = v.get<int>();
            else entries[k] = v.get<float>();
        }
        EXPECT_EQ(fingerprint(entries), last) << "the game's launch sees the store the kills left";
        const int month = st["store"].value("WhichMonth", 0), date = st["store"].value("WhichDate", 0);
        EXPECT_TRUE(st["store"].value("DateFill_" + std::to_string(month) + "_" + std::to_string(date), false))
            << "the stored position is a reached date";
        g.send("quit");
        EXPECT_EQ(g.wait(), 0);
    }
    bot::Options o;
    o.dataDir = data;
    o.resume = true;
    o.careerDays = 2;
    o.loseEvery = 0;
    o.timeAttackWins = 0;
    o.creatorRounds = 0;
    bot::Player player(o);
    const bot::Report r = player.run();
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(r.daysWon, 2);
}

// A fresh install plays its first day, January 1, and wins it; the game is killed at each commit
// of the whole game in turn, just before it lands (the journal still there) and just after. The
// store it leaves always holds one career: before the day, or the whole won day (its record,
// January 2 reached and the career on it), never the record of a won day on a career that has
// not moved.
TEST(StoreFaults, AWonDayKilledAtAnyCommitIsWholeOrNotThere) {
    struct Child {
        pid_t pid = -1;
        int messages = -1, goOn = -1;
    };
    auto start = [](const std::string& data) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) std::abort();
        Child c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            playInChild(up[1], data, 5, {}, down[0], 1);
        }
        ::close(up[1]);
        ::close(down[0]);
        c.messages = up[0];
        c.goOn = down[1];
        return c;
    };
    auto finish = [](Child& c, bool kill) {
        if (kill) ::kill(c.pid, SIGKILL);
        ::close(c.goOn);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        ::close(c.messages);
        return status;
    };

    // Once through to the end: how many commits the game makes.
    int commitsMade = 0;
    bool won = false;
    {
        TempDir dir("whole-day");
        const std::string data = dir.str("data");
        fs::create_directories(data);
        Child c = start(data);
        commits::Message m{};
        while (readMessage(c.messages, m, 30000)) {
            commitsMade += m.phase == 'C';
            if (m.phase == 'P' || m.phase == 'C') (void)!::write(c.goOn, "g", 1);
        }
        const int status = finish(c, false);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game did not play its day to the end: " << status;
        engine::SettingsStore s(data + "/settings.sqlite");
        won = s.getIntegerForKey("WhichDate") == 2 && s.getIntegerForKey("TotalGetMoney_1_1") >= 100;
        EXPECT_EQ(careerIncoherence(data + "/settings.sqlite"), "");
    }
    ASSERT_TRUE(won) << "January 1 was not won";
    ASSERT_GE(commitsMade, 3) << "the first run, the calendar and the day's end at the least";

    for (int n = 1; n <= commitsMade; ++n)
        for (const char phase : {'P', 'C'}) {
            SCOPED_TRACE("killed at commit " + std::to_string(n) + (phase == 'P' ? ", before it lands" : ", after it"));
            TempDir dir("whole-day-" + std::to_string(n) + phase);
            const std::string data = dir.str("data");
            fs::create_directories(data);
            Child c = start(data);
            commits::Message m{};
            int seen = 0;
            bool killed = false;
            while (!killed && readMessage(c.messages, m, 30000)) {
                if (m.phase != 'P' && m.phase != 'C') continue;
                if (m.phase == phase && ++seen == n) {
                    killed = true;  // the child waits for a word that never comes
                    break;
                }
                (void)!::write(c.goOn, "g", 1);
            }
            ASSERT_TRUE(killed) << "the game made fewer commits this time";
            const int status = finish(c, true);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            EXPECT_EQ(careerIncoherence(data + "/settings.sqlite"), "");
        }
}

// The disk fills up while the game plays (the file size limit of the process stands in for it,
// set a page below the store's size so that a flush fails part way through its writes). The
// game goes on (the player is told once, see StoreFaultDuringPlay); nothing flushed before is
// lost; when space comes back the next flush writes everything the game kept in memory.
struct FullDisk {
    const char* name;
    bool spaceComesBack;  // else the game dies while the disk is still full
};

class StoreFullDisk : public ::testing::TestWithParam<FullDisk> {};

TEST_P(StoreFullDisk, LosesNothingFlushedBefore) {
    const FullDisk& c = GetParam();
    TempDir dir("full");
    const std::string data = dir.str("data");
    const std::string file = data + "/settings.sqlite";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The system's default for a write past the size limit is to end the process: the game
        // itself must turn that into a failed write.
        ::signal(SIGXFSZ, SIG_DFL);
        const bool comesBack = c.spaceComesBack;
        playInChild(fds[1], data, 77, [comesBack](int day, const std::string&) {
            if (day == 3) {
                // On the results of the third day: the disk is full from now on.
                struct stat st {};
                ::stat((fs::path(engine::store().path())).c_str(), &st);
                rlimit lim{};
                ::getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = st.st_size > 3 * 4096 ? rlim_t(st.st_size - 4096) : rlim_t(st.st_size);
                ::setrlimit(RLIMIT_FSIZE, &lim);
                commits::send('L', std::uint64_t(lim.rlim_cur));
            }
            if (day == 10) commits::send('F', std::uint64_t(engine::store().dirtyCount()));
            if (day == 11) {
                if (!comesBack) ::raise(SIGKILL);
                rlimit lim{};
                ::getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = lim.rlim_max;
                ::setrlimit(RLIMIT_FSIZE, &lim);
            }
            // The walk ends after thirteen days.
            if (day == 13) commits::send('E', 0);
        });
    }
    ::close(fds[1]);
    Heard heard;
    heard.committed = 0;
    commits::Message m{};
    std::optional<std::uint64_t> beforeFull;
    bool ended = false;
    while (readMessage(fds[0], m, 60000)) {
        if (m.phase == 'L') beforeFull = heard.committed;
        if (m.phase == 'E' && !ended) {
            ended = true;
            ::kill(child, SIGKILL);  // the thirteenth day's results: enough
        }
        heard.take(m);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game crashed or stopped: status " << status;
    ASSERT_TRUE(beforeFull) << "the disk never filled";
    EXPECT_GT(heard.value('F'), 0) << "every flush on the full disk went through; the limit did not bite";
    EXPECT_GT(heard.rollbacks, 0) << "no flush failed part way";
    EXPECT_TRUE(entriesStartingWith(data, "settings.sqlite.corrupt").empty());

    engine::SettingsStore s(file);
    const std::uint64_t now = fingerprint(s.entries());
    EXPECT_TRUE(now == heard.committed || (heard.inFlight && now == *heard.inFlight))
        << "the store holds neither its last commit nor the one in flight";
    if (c.spaceComesBack) {
        EXPECT_NE(heard.committed, *beforeFull) << "nothing was written once space came back";
        // Days 3..10 were played on a full disk; their records reached the file afterwards.
        EXPECT_GT(s.getIntegerForKey("WhichDay"), 10);
        int records = 0;
        for (int d = 1; d <= 31; ++d) records += s.contains("TotalGetMoney_1_" + std::to_string(d));
        EXPECT_GE(records, 10);
    } else {
        // The game died while the disk was full: what was flushed before it filled is all there.
        engine::SettingsStore again(file);
        EXPECT_GE(again.getIntegerForKey("WhichDay"), 3);
        int records = 0;
        for (int d = 1; d <= 31; ++d) records += again.contains("TotalGetMoney_1_" + std::to_string(d));
        EXPECT_GE(records, 2) << "the days played before the disk filled keep their records";
    }
    EXPECT_GT(heard.commits, 3) << "the game played and wrote its days (the first run, a calendar and two days at the least)";
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFullDisk,
                         ::testing::Values(FullDisk{"SpaceComesBack", true}, FullDisk{"CrashWhileFull", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The store stops taking writes while the scripted game runs: the disk fills up (the file size
// limit of the game's process stands in for it) or the data folder becomes read-only. Every
// commit of the sound switch then fails; the player hears of it once, in the message box, with
// the reason in plain words; the progress stays in memory. When the fault goes, the next commit
// writes it all and the player hears that saving works again; when it stays to the end, the run
// exits with a failure and says so.
struct PlayFault {
    const char* name;
    bool diskFull;    // else the folder becomes read-only
    bool goesAway;    // before the run ends
    const char* says; // in the message's reason
};

class StoreFaultDuringPlay : public ::testing::TestWithParam<PlayFault> {};

TEST_P(StoreFaultDuringPlay, ThePlayerHearsOnceAndTheRunEndsTruthfully) {
    const PlayFault& c = GetParam();
    TempDir dir("play");
    const std::string data = dir.str("data");
    fs::create_directories(data);
    // A read-only folder binds a player whom permissions bind: the tests' own user, or "nobody"
    // when the tests run as root. (The size limit binds root too, and is set on the game from
    // here, which takes the same user.)
    uid_t player = ::getuid();
    gid_t group = ::getgid();
    if (player == 0 && !c.diskFull) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the game as";
        player = nobody->pw_uid;
        group = nobody->pw_gid;
    }
    ASSERT_EQ(::chown(data.c_str(), player, group), 0);
    Game g({"--headless", "--script", "-", "--seed", "5", "--data-dir", data}, {}, {}, [player, group] {
        ::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the game itself makes the write fail
        if (::getuid() != player && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(player) != 0)) ::_exit(126);
    });
    // Taps the main menu's sound switch (which stores itself at once); its state after the tap.
    bool soundOn = true;
    auto switchSound = [&] {
        const json s = g.ask("scene");
        ASSERT_TRUE(s.contains("scene")) << g.stderrText();
        const json* button = bot::findTexture(s["scene"], soundOn ? "btn_music_on.png" : "btn_music_off.png");
        ASSERT_NE(button, nullptr) << "no sound switch showing " << (soundOn ? "on" : "off");
        const engine::Vec2 at = bot::centreOf(*button);
        g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
        g.send("wait 0.6");  // its pulse ends
        soundOn = !soundOn;
    };
    auto messages = [&] {
        std::vector<json> out;
        const json ev = g.ask("events");
        for (const json& e : ev["events"])
            if (e["kind"] == "message") out.push_back(e);
        return out;
    };
    auto fault = [&](bool on) {
        if (c.diskFull) {
            rlimit lim{};
            ASSERT_EQ(::prlimit(g.pid(), RLIMIT_FSIZE, nullptr, &lim), 0) << std::strerror(errno) << g.stderrText();
            lim.rlim_cur = on ? 1024 : lim.rlim_max;
            ASSERT_EQ(::prlimit(g.pid(), RLIMIT_FSIZE, &lim, nullptr), 0);
        } else {
            ASSERT_EQ(::chmod(data.c_str(), on ? 0555 : 0755), 0);
        }
    };

    // A tap on the control showing `picture`, and the time its scene change takes.
    auto tap = [&](const char* picture) {
        const json s = g.ask("scene");
        ASSERT_TRUE(s.contains("scene")) << g.stderrText();
        const json* button = bot::findTexture(s["scene"], picture);
        ASSERT_NE(button, nullptr) << "no " << picture;
        const engine::Vec2 at = bot::centreOf(*button);
        g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
        g.send("wait 1.6");
    };

    g.send("wait 3.5");  // the splash, then the main menu's buttons come in
    switchSound();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<json> before = messages();
    EXPECT_TRUE(before.empty()) << "a commit that worked says nothing: " << (before.empty() ? "" : before[0].dump());

    // Three commits fail: the switch's own, then those of mode selection and of the main menu
    // coming back (each flush writes what is still waiting).
    fault(true);
    switchSound();
    tap("btn_play.png");
    tap("career_btn_back.png");
    ASSERT_FALSE(HasFatalFailure());
    g.send("wait 2");
    const std::vector<json> told = messages();
    std::string said;
    for (const json& m : told) said += "\n  " + m.dump();
    ASSERT_EQ(told.size(), 1u) << "the player hears of it once:" << said;
    EXPECT_EQ(told[0]["title"], "Progress cannot be saved");
    const std::string text = told[0].value("text", "");
    EXPECT_EQ(text.rfind("Progress cannot be saved: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    const json kept = g.ask("store");
    EXPECT_EQ(kept["store"]["isSoundOn"], true) << "the game keeps what it could not save";

    if (c.goesAway) {
        fault(false);
        tap("btn_play.png");  // mode selection's commit gets through
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<json> again = messages();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0]["title"], "Progress saved");
        g.send("quit");
        EXPECT_EQ(g.wait(), 0) << g.stderrText();
    } else {
        g.send("quit");
        EXPECT_EQ(g.wait(), 3) << "a run whose last commit failed must not end as a success";
        const std::string err = g.stderrText();
        const std::size_t at = err.find("grillvane: the progress of this run could not be saved: ");
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_NE(err.find(c.says, at), std::string::npos) << err;
        if (!c.diskFull) fault(false);  // so that the folder can be read and removed
    }
    engine::SettingsStore stored(data + "/settings.sqlite");
    // Saved once the fault went; lost with a fault that stayed to the end.
    EXPECT_EQ(stored.getBoolForKey("isSoundOn", true), c.goesAway);
    EXPECT_TRUE(entriesStartingWith(data, "settings.sqlite.corrupt").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultDuringPlay,
    ::testing::Values(PlayFault{"DiskFullThenSpace", true, true, "the save file may not grow any larger"},
                      PlayFault{"DiskFullToTheEnd", true, false, "the save file may not grow any larger"},
                      PlayFault{"ReadOnlyFolderThenWritable", false, true, "may not be written to"},
                      PlayFault{"ReadOnlyFolderToTheEnd", false, false, "may not be written to"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
