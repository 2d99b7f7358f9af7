// engine/src/store.cpp — the settings store over SQLite 3.
//
// Reads are answered from an in-memory hash map (looked up by string_view, no allocation).
// Writes change the map and mark the key dirty; flush() writes every dirty key in one
// transaction: BEGIN IMMEDIATE, one upsert per key, COMMIT.
//
// On disk: one table kv(key TEXT PRIMARY KEY, type INTEGER, value), type 0 bool, 1 int,
// 2 float. The journal is a rollback journal (journal_mode DELETE) with synchronous EXTRA: the
// journal's deletion, which is the moment a transaction commits, is followed by a sync of the
// folder, so a commit is on the disk when COMMIT returns (a power cut just after cannot bring the
// journal back and roll the commit back), and a crash or power cut at any point leaves either
// the previous or the new state, never a mix. (WAL with synchronous FULL would be as safe; the
// rollback journal needs no shared-memory file and keeps the store a single file between runs.)
//
// Damaged is a file SQLite itself finds damaged (SQLITE_CORRUPT, SQLITE_NOTADB, or a failed
// `PRAGMA integrity_check`), an empty file (the game never leaves one: a new store is made beside
// and moved into place whole), and a journal beside the store that is not its own. Before SQLite
// opens a store with a journal it would play in, the journal is judged on copies: it is the
// store's own (a commit cut short) when the store with it played in reads back whole and the
// store's change counter is the journal's or one above it (a commit raises it by one as it
// writes the file); then SQLite rolls it back as usual. Any other journal is set aside with the
// store, and the one of the two (the store as found, or with the journal played in) that gives
// the more entries that read back whole is kept, the store as found on a tie.
//
// A damaged store is set aside as found under "<name>.corrupt-<unix time>[-n]" (a second name
// for the file and each of its -journal/-wal/-shm companions, or a copy where the disk has no
// second names), while it stays in place; every row of it that still reads back whole
// (readCopy: a damaged index or a damaged part of the table costs only what cannot be read, and
// a header whose damage hides the rest is mended in the copy that is read) goes into a new store
// built beside it ("<name>.recovering"), which then takes its place in one rename. A launch
// killed at any point finds the damaged store (and recovers it again) or the whole new one; the
// game's own launch rules then mend what those rows say. Any other failure (no permission, a
// lock held by another process, an I/O error, a folder, a named pipe or a device at the file's
// name or its journal's) leaves every file exactly as it is and the store runs in memory; a file
// that can be read but not written gives its values to the game, which then runs in memory too.
// problem() tells why nothing is saved.
//
// The store never follows a symbolic link at the file's own name or its companions' (a link
// there could make a flush write wherever it points): such a store is refused like an
// unreadable one. Folders above it may be links; the file is opened by its real folder with
// SQLITE_OPEN_NOFOLLOW, which also makes SQLite refuse a journal that is a link.
#include "engine/store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/events.h"
#include "engine/runtime.h"
#include "store_steps.h"

namespace engine {

void (*storeStepHook)(const char* step) = nullptr;

namespace {

namespace fs = std::filesystem;

enum : int { kTypeBool = 0, kTypeInt = 1, kTypeFloat = 2 };

void storeStepReached(const char* step) {
    if (storeStepHook) storeStepHook(step);
}

int typeOf(const StoreValue& v);

struct Entry {
    StoreValue value;
    bool dirty = false;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using ValueMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

enum class OpenResult {
    Ok,
    Damaged,      // SQLite finds the file damaged or not a database: it is moved aside
    Unavailable,  // anything else: the files stay as they are, the store runs in memory
    ReadOnly,     // read, but cannot be written: the values are kept, the store runs in memory
};

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isSymlink(const std::string& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// The path SQLite is given: the real folder (links above the file resolved) and the file's own
// name, so that SQLITE_OPEN_NOFOLLOW refuses only a link at the file itself.
std::string throughRealFolder(const std::string& path) {
    const fs::path p(path);
    const std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real)) return path;
    return (fs::path(real) / p.filename()).string();
}

// What stands at `name` when it is neither nothing nor a regular file nor a link ("" then).
std::string oddEntry(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

// The size of a regular file; -1 when there is none.
long long regularFileSize(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// The first bytes of a regular file, as many as there are up to `n`.
std::string firstBytes(const std::string& name, std::size_t n) {
    std::string bytes(n, '\0');
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    const ssize_t got = ::pread(fd, bytes.data(), n, 0);
    ::close(fd);
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
}

// A database file's change counter (bytes 24..27 of its header, raised by every commit).
std::optional<std::uint32_t> changeCounter(const std::string& name) {
    const std::string h = firstBytes(name, 28);
    if (h.size() < 28) return std::nullopt;
    const auto b = [&](int i) { return std::uint32_t(static_cast<unsigned char>(h[std::size_t(i)])); };
    return b(24) << 24 | b(25) << 16 | b(26) << 8 | b(27);
}

// Makes the folder's entries (a rename, a new name) last through a power cut.
void syncFolder(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().empty() ? std::string(".") : fs::path(path).parent_path().string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A copy of `from` at `to` (which must not exist), on the disk when it returns.
bool copyWhole(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buf[65536];
    for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf + done, std::size_t(n - done));
            if (w < 0 && errno != EINTR) ok = false;
            if (w > 0) done += w;
        }
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0 && ::close(out) != 0) ok = false;
    ::close(in);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

// The store and its companions set aside as they are found, under "<path>.corrupt-<time>[-n]"
// (a second name for each file, or a copy where the disk has no second names), while they stay
// where they are: the folder holds the damaged store until a whole one replaces it. Returns the
// name of the store's copy, or "" when it could not be made.
std::string setAsideAsFound(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    for (int n = 1; pathExists(aside) || pathExists(aside + "-journal") || pathExists(aside + "-wal") || pathExists(aside + "-shm");
         ++n)
        aside = base + "-" + std::to_string(n);
    auto keep = [](const std::string& from, const std::string& to) {
        return ::link(from.c_str(), to.c_str()) == 0 || copyWhole(from, to);
    };
    if (pathExists(path) && !keep(path, aside)) return {};
    for (const char* suffix : kCompanions)
        if (regularFileSize(path + suffix) >= 0 && !keep(path + suffix, aside + suffix)) {
            std::error_code ec;
            fs::remove(aside, ec);
            for (const char* s : kCompanions) fs::remove(aside + s, ec);
            return {};
        }
    syncFolder(path);
    return aside;
}

// Why a write failed, as a player would put it.
std::string plainReason(int code, int systemErrno, const std::string& folder) {
    switch (systemErrno) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "your share of the disk is used up";
        case EFBIG: return "the save file may not grow any larger (a limit on file sizes)";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "the folder " + folder + " may not be written to";
        case EIO: return "the disk reported an error";
        default: break;
    }
    switch (code & 0xff) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN: return "the folder " + folder + " may not be written to";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program is using the saved progress";
        case SQLITE_IOERR: return "the disk reported an error";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the save file is damaged";
        default: break;
    }
    return sqlite3_errstr(code);
}

int typeOf(const StoreValue& v) {
    return v.index() == 0 ? kTypeBool : v.index() == 1 ? kTypeInt : kTypeFloat;
}

const char* typeName(const StoreValue& v) {
    return v.index() == 0 ? "bool" : v.index() == 1 ? "int" : "float";
}

// --- reading what is left of a damaged store ---

// A key as the store writes them: text of printable characters (the damaged file may hold bytes
// that were once something else).
bool wholeKey(sqlite3_stmt* st, int column, std::string& key) {
    if (sqlite3_column_type(st, column) != SQLITE_TEXT) return false;
    const auto* text = sqlite3_column_text(st, column);
    const int len = sqlite3_column_bytes(st, column);
    if (!text || len <= 0 || len > 1024) return false;
    for (int i = 0; i < len; ++i)
        if (text[i] < 0x20 || text[i] == 0x7f) return false;
    key.assign(reinterpret_cast<const char*>(text), std::size_t(len));
    return true;
}

// A value as the store writes it for its type; none for anything else.
std::optional<StoreValue> wholeValue(sqlite3_stmt* st, int typeColumn, int valueColumn) {
    if (sqlite3_column_type(st, typeColumn) != SQLITE_INTEGER) return std::nullopt;
    const int valueType = sqlite3_column_type(st, valueColumn);
    switch (sqlite3_column_int64(st, typeColumn)) {
        case kTypeBool: {
            const sqlite3_int64 v = sqlite3_column_int64(st, valueColumn);
            if (valueType != SQLITE_INTEGER || (v != 0 && v != 1)) return std::nullopt;
            return StoreValue(v != 0);
        }
        case kTypeInt: {
            const sqlite3_int64 v = sqlite3_column_int64(st, valueColumn);
            if (valueType != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) return std::nullopt;
            return StoreValue(static_cast<int>(v));
        }
        case kTypeFloat: {
            const double v = sqlite3_column_double(st, valueColumn);
            if ((valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
                return std::nullopt;
            return StoreValue(static_cast<float>(v));
        }
        default: return std::nullopt;
    }
}

// One row of `SELECT key, type, value FROM kv` into `values`, as a store opening its own file
// reads it; false (and nothing taken) for a type the store does not know.
bool takeRow(sqlite3_stmt* st, ValueMap& values) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const int len = sqlite3_column_bytes(st, 0);
    StoreValue v;
    switch (sqlite3_column_int(st, 1)) {
        case kTypeBool: v = sqlite3_column_int64(st, 2) != 0; break;
        case kTypeInt: v = static_cast<int>(sqlite3_column_int64(st, 2)); break;
        case kTypeFloat: v = static_cast<float>(sqlite3_column_double(st, 2)); break;
        default: return false;
    }
    if (key) values.insert_or_assign(std::string(key, static_cast<std::size_t>(len)), Entry{v, false});
    return true;
}

using Rows = std::vector<std::pair<std::string, StoreValue>>;

// What a reading of a store file found.
struct Reading {
    Rows rows;                              // every row that reads back whole
    bool whole = false;                     // SQLite finds the file sound and it is a settings store
    std::optional<std::uint32_t> counter;   // its change counter, as SQLite left it
};

// The header's first sixteen bytes, the same in every SQLite file.
constexpr char kMagic[] = "SQLite format 3";

// Mends the header of a copy of a damaged store where its damage hides the rest of the file:
// the fields that have one value in every store this game writes (the magic words, the file
// format, the fixed payload fractions, the schema format and the text encoding) get it back, and
// a page size that is none is found again from where the second page's b-tree begins. Nothing
// else is changed: SQLite then reads what the pages still hold.
void mendHeader(const std::string& copy) {
    std::string h = firstBytes(copy, 100);
    if (h.size() < 100) return;
    const std::string was = h;
    auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(h[i]); };
    h.replace(0, sizeof kMagic, kMagic, sizeof kMagic);
    if (u8(18) != 1 && u8(18) != 2) h[18] = 1;
    if (u8(19) != 1 && u8(19) != 2) h[19] = 1;
    h[21] = 64, h[22] = 32, h[23] = 32;
    if (u8(44) != 0 || u8(45) != 0 || u8(46) != 0 || u8(47) < 1 || u8(47) > 4) h[44] = h[45] = h[46] = 0, h[47] = 4;
    if (u8(56) != 0 || u8(57) != 0 || u8(58) != 0 || u8(59) < 1 || u8(59) > 3) h[56] = h[57] = h[58] = 0, h[59] = 1;
    const unsigned size = unsigned(u8(16)) << 8 | u8(17);
    const bool sizeIsOne = size == 1 || (size >= 512 && size <= 32768 && (size & (size - 1)) == 0);
    if (!sizeIsOne) {
        const long long length = regularFileSize(copy);
        for (unsigned candidate : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 512u, 65536u}) {
            if (length <= (long long)candidate) continue;
            const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
            unsigned char type = 0;
            const bool read = fd >= 0 && ::pread(fd, &type, 1, off_t(candidate)) == 1;
            if (fd >= 0) ::close(fd);
            if (read && (type == 2 || type == 5 || type == 10 || type == 13)) {
                h[16] = char(candidate == 65536u ? 0 : candidate >> 8), h[17] = char(candidate == 65536u ? 1 : candidate & 0xff);
                break;
            }
        }
    }
    if (h == was) return;
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (::pwrite(fd, h.data(), h.size(), 0) != ssize_t(h.size())) engine::warn("store: cannot mend the header of %s", copy.c_str());
    ::close(fd);
}

// Every row of the store file at `source` that reads back whole: its key is text, its value of
// its type. SQLite reads a copy at `copy` (the file stays exactly as it was); with `withJournal`, the
// journal beside it is copied too, and rolled back in the copy as in a normal open. The rows
// are walked in rowid order; where a part of the table cannot be read, the walk goes on just
// past it (for a bounded number of such parts). The first row of a key wins.
Reading readCopy(const std::string& source, bool withJournal, const std::string& copy) {
    Reading out;
    Rows& rows = out.rows;
    auto removeCopy = [&] {
        std::error_code ec;
        fs::remove(copy, ec);
        for (const char* suffix : kCompanions) fs::remove(copy + suffix, ec);
    };
    removeCopy();
    bool copied = copyWhole(source, copy);
    if (copied && withJournal)
        for (const char* suffix : kCompanions)
            if (regularFileSize(source + suffix) >= 0) copied = copied && copyWhole(source + suffix, copy + suffix);
    if (!copied) {
        engine::warn("store: cannot copy %s to read what is left of it (%s)", source.c_str(), std::strerror(errno));
        removeCopy();
        return out;
    }
    mendHeader(copy);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(throughRealFolder(copy).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW &&
            sqlite3_column_text(check, 0))
            out.whole = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    // writable_schema lets SQLite read a file shorter than its header says (a truncated store) up
    // to where it ends, instead of refusing it whole.
    if (db && sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) == SQLITE_OK) {
        std::unordered_map<std::string, bool, KeyHash, std::equal_to<>> seen;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM kv WHERE rowid > ?1 ORDER BY rowid", -1, &st,
                               nullptr) == SQLITE_OK) {
            // The walk from just past rowid `from`: the first step's result (a row, the end, or
            // the error of a part that cannot be read).
            auto walkFrom = [&](sqlite3_int64 from) {
                sqlite3_reset(st);
                sqlite3_bind_int64(st, 1, from);
                return sqlite3_step(st);
            };
            auto readable = [](int rc) { return rc == SQLITE_ROW || rc == SQLITE_DONE; };
            constexpr sqlite3_int64 kFarthest = sqlite3_int64(1) << 40;
            sqlite3_int64 after = 0;
            for (int detours = 0; detours < 64; ++detours) {
                int rc = walkFrom(after);
                for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
                    after = sqlite3_column_int64(st, 0);
                    std::string key;
                    const std::optional<StoreValue> value = wholeValue(st, 2, 3);
                    if (!wholeKey(st, 1, key) || !value || seen.count(key)) continue;
                    seen.emplace(key, true);
                    rows.emplace_back(std::move(key), *value);
                }
                if (rc == SQLITE_DONE) break;
                out.whole = false;
                // Past `after` the table cannot be read: find the nearest rowid from which it can
                // again (further and further ahead, then halving back), and go on from there.
                sqlite3_int64 bad = after, good = -1;
                for (sqlite3_int64 jump = 1; jump <= kFarthest && good < 0; jump *= 2)
                    if (readable(walkFrom(bad + jump))) good = bad + jump;
                if (good < 0) break;
                while (good - bad > 1) {
                    const sqlite3_int64 mid = bad + (good - bad) / 2;
                    (readable(walkFrom(mid)) ? good : bad) = mid;
                }
                after = good;
            }
            sqlite3_finalize(st);
        } else {
            out.whole = false;  // no table of a settings store
        }
    }
    sqlite3_close_v2(db);
    out.counter = changeCounter(copy);
    removeCopy();
    return out;
}

// A new store file beside `path` ("<path>.recovering") holding `rows`, in one commit, on the
// disk when it returns. Empty when it is made; else why not.
std::string buildBeside(const std::string& path, const Rows& rows) {
    const std::string temp = path + ".recovering";
    std::error_code ec;
    fs::remove(temp, ec);
    for (const char* suffix : kCompanions) fs::remove(temp + suffix, ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(throughRealFolder(temp).c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXCLUSIVE, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; BEGIN;"
                          "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
        const auto& [key, value] = rows[i];
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, typeOf(value));
        if (const bool* b = std::get_if<bool>(&value)) sqlite3_bind_int(insert, 3, *b ? 1 : 0);
        else if (const int* n = std::get_if<int>(&value)) sqlite3_bind_int(insert, 3, *n);
        else sqlite3_bind_double(insert, 3, std::get<float>(value));
        rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::string why = rc == SQLITE_OK ? "" : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db && sqlite3_close(db) != SQLITE_OK && why.empty()) why = "cannot close it";
    if (!why.empty()) {
        fs::remove(temp, ec);
        for (const char* suffix : kCompanions) fs::remove(temp + suffix, ec);
    }
    return why;
}

// The whole store built beside `path` takes its place in one step (a rename), the companions of
// the file it replaces gone first (they are set aside): at every moment the folder holds either
// the old store or the whole new one.
bool moveIntoPlace(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : kCompanions)
        if (regularFileSize(path + suffix) >= 0 && !fs::remove(path + suffix, ec)) return false;
    storeStepReached("companions gone");
    if (::rename((path + ".recovering").c_str(), path.c_str()) != 0) return false;
    syncFolder(path);
    storeStepReached("in place");
    return true;
}

// The one SQLite would play into the store at its open: a journal beside a store that is not
// empty, whose first byte is not zero.
bool journalWouldBePlayed(const std::string& path) {
    const std::string first = firstBytes(path + "-journal", 1);
    return regularFileSize(path) > 0 && !first.empty() && first[0] != '\0';
}

// --- the owner's lock ---

enum class LockResult {
    Taken,          // this process holds it now
    HeldElsewhere,  // another process (or another store of this one) holds it
    NotTaken,       // it cannot be had here (no folder, one that may not be written, ...): the
                    // store's own open then says what stands in the way of saving
};

// Takes the flock on `lockPath` (made when it is not there; never followed when it is a link).
// The descriptor is kept open while the lock is held; closing it drops the lock.
LockResult takeLock(const std::string& lockPath, int& fd) {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);  // a folder that may not be written
    if (fd < 0) {
        if (errno != EACCES && errno != EROFS && errno != EPERM && errno != ENOENT && errno != ENOTDIR)
            engine::warn("store: cannot use %s as the lock of the store (%s)", lockPath.c_str(), std::strerror(errno));
        return LockResult::NotTaken;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        engine::warn("store: %s is not a file, so it cannot be the lock of the store", lockPath.c_str());
        ::close(fd);
        fd = -1;
        return LockResult::NotTaken;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::Taken;
    const int e = errno;
    ::close(fd);
    fd = -1;
    if (e == EWOULDBLOCK) return LockResult::HeldElsewhere;
    engine::warn("store: cannot lock %s (%s)", lockPath.c_str(), std::strerror(e));
    return LockResult::NotTaken;
}

}  // namespace

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    int lockFd = -1;  // the owner's flock, while it is held
    sqlite3_stmt* upsert = nullptr;
    ValueMap values;
    std::size_t dirty = 0;
    std::string error;  // the last SQLite message, for log lines
    int failedCode = 0;   // of the last failed flush: SQLite's extended result code
    int failedErrno = 0;  // and the system's error number behind it (0: none)

    ~Impl() {
        close();
        unlock();
    }

    void unlock() {
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }

    void close() {
        if (upsert) sqlite3_finalize(upsert);
        upsert = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    static OpenResult classify(int rc) {
        const int primary = rc & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenResult::Damaged : OpenResult::Unavailable;
    }

    OpenResult fail(int rc) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // SQLite's "unable to open database file" says less than the system's own reason.
        if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0 && classify(rc) != OpenResult::Damaged)
            error += std::string(": ") + std::strerror(e);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) error += " (locked by another process)";
        const OpenResult r = classify(rc);
        close();
        values.clear();
        return r;
    }

    OpenResult open(const std::string& path) {
        for (const std::string& name : {path, path + kCompanions[0], path + kCompanions[1], path + kCompanions[2]})
            if (isSymlink(name)) {
                error = fs::path(name).filename().string() + " is a symbolic link, which the store never follows";
                return OpenResult::Unavailable;
            }
        int rc = sqlite3_open_v2(throughRealFolder(path).c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) {
            const OpenResult r = fail(rc);
            // For a file it could not create, SQLite's last system error is that of its retry
            // without writing ("No such file or directory"); the folder itself says why.
            const std::string folder = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
            if (!pathExists(path) && ::access(folder.c_str(), W_OK | X_OK) != 0)
                error = "cannot create a file in " + folder + ": " + std::strerror(errno);
            // A file where the folder (or a folder above it) should be: said as it is.
            for (fs::path above = folder; !above.empty(); above = above.parent_path()) {
                std::error_code ec;
                const fs::file_status st = fs::status(above, ec);
                if (fs::exists(st)) {
                    if (!fs::is_directory(st)) error = "cannot create a file in " + folder + ": " + above.string() + " is a file, not a folder";
                    break;
                }
                if (above == above.parent_path()) break;
            }
            return r;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 250);  // a flush waits this long for another writer, then fails
        if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc);

        sqlite3_stmt* st = nullptr;
        if ((rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr)) != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(st);
        const bool ok = rc == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        std::string report = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                                 ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        if (!ok) {
            close();
            // The report may run to many lines; the log line gets the start of it.
            std::replace(report.begin(), report.end(), '\n', ' ');
            if (report.size() > 160) report = report.substr(0, 160) + " ...";
            error = "integrity check: " + (report.empty() ? std::string("no answer") : report);
            return OpenResult::Damaged;
        }
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;

        rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        if ((rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &st, nullptr)) != SQLITE_OK) {
            // A sound database whose table has another shape is not a store of this game.
            if ((rc & 0xff) != SQLITE_ERROR) return fail(rc);
            fail(rc);
            error = "not a settings store: " + error;
            return OpenResult::Damaged;
        }
        int skipped = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (!takeRow(st, values)) ++skipped;
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc);
        if (skipped) engine::warn("store: %s: %d rows of an unknown type ignored (left in the file)", path.c_str(), skipped);
        if (readOnly) {
            close();
            error = "can be read but not written";
            return OpenResult::ReadOnly;
        }

        rc = sqlite3_prepare_v3(db,
                                "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        return OpenResult::Ok;
    }

    // Reads every row of the file without ever writing it (another game owns it). False, with
    // `error` saying why, when it cannot be read; the values are then those of a fresh install.
    bool read(const std::string& path) {
        for (const std::string& name : {path, path + kCompanions[0], path + kCompanions[1], path + kCompanions[2]})
            if (isSymlink(name)) {
                error = fs::path(name).filename().string() + " is a symbolic link, which the store never follows";
                return false;
            }
        if (!pathExists(path)) return true;
        sqlite3* reader = nullptr;
        int rc = sqlite3_open_v2(throughRealFolder(path).c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
        sqlite3_stmt* st = nullptr;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(reader, 250);
            rc = sqlite3_prepare_v2(reader, "SELECT key, type, value FROM kv", -1, &st, nullptr);
            // A file the owner has only just made has no table yet: nothing is stored.
            if (rc == SQLITE_ERROR && std::string_view(sqlite3_errmsg(reader)).rfind("no such table", 0) == 0) rc = SQLITE_DONE;
        }
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) takeRow(st, values);
        if (rc != SQLITE_DONE) error = reader ? sqlite3_errmsg(reader) : sqlite3_errstr(rc);
        sqlite3_finalize(st);
        sqlite3_close_v2(reader);
        if (rc == SQLITE_DONE) return true;
        values.clear();
        return false;
    }

    // Notes why a write failed, while the connection still holds the reason.
    void noteFailure(int rc) {
        error = sqlite3_errmsg(db);
        failedCode = rc;
        failedErrno = sqlite3_system_errno(db);
    }

    // Writes every dirty key in one transaction. On failure nothing is marked clean.
    bool writeDirty() {
        if (dirty == 0) return true;
        if (!db) return false;
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            noteFailure(rc);
            return false;
        }
        for (const auto& [key, entry] : values) {
            if (!entry.dirty) continue;
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, typeOf(entry.value));
            if (const bool* b = std::get_if<bool>(&entry.value)) sqlite3_bind_int(upsert, 3, *b ? 1 : 0);
            else if (const int* i = std::get_if<int>(&entry.value)) sqlite3_bind_int(upsert, 3, *i);
            else sqlite3_bind_double(upsert, 3, std::get<float>(entry.value));
            rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            if (rc != SQLITE_DONE) break;
        }
        sqlite3_clear_bindings(upsert);
        if (rc == SQLITE_DONE || rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            noteFailure(rc);
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        for (auto& [key, entry] : values) entry.dirty = false;
        dirty = 0;
        return true;
    }

    const Entry* find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(std::string_view key, StoreValue v) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(std::string(key), Entry{v, true});
            ++dirty;
        } else if (!(it->second.value == v) || it->second.dirty) {
            it->second.value = v;
            if (!it->second.dirty) ++dirty;
            it->second.dirty = true;
        }
        if (Runtime::exists()) {
            nlohmann::json value;
            std::visit([&](auto x) { value = x; }, v);
            events().record({{"kind", "store"}, {"op", "set"}, {"key", key}, {"type", typeName(v)}, {"value", value}});
        }
    }
};

const char* storeOwnerName(StoreOwner owner) {
    switch (owner) {
        case StoreOwner::ThisGame: return "this-game";
        case StoreOwner::AnotherGame: return "another-game";
        case StoreOwner::NoOne: return "no-one";
    }
    return "";
}

SettingsStore::SettingsStore(std::string path, StoreOwnership ownership)
    : path_(std::move(path)), ownership_(ownership), impl_(std::make_unique<Impl>()) {
    if (path_.empty()) return;  // memory only, by request
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ownership_ == StoreOwnership::Host) {
        owner_ = StoreOwner::NoOne;
        problem_ = "the game has not been given " + path_ + " to save to yet";
        openAsReader();
        return;
    }
    if (takeLock(path_ + ".lock", impl_->lockFd) == LockResult::HeldElsewhere) {
        owner_ = StoreOwner::AnotherGame;
        problem_ = "another game is saving to " + path_ + " (it holds " + path_ + ".lock)";
        engine::warn("store: %s; this one reads it and saves nothing", problem_.c_str());
        openAsReader();
        return;
    }
    openAsOwner();
}

void SettingsStore::openAsReader() {
    if (!impl_->read(path_))
        engine::warn("store: %s cannot be read (%s); starting from nothing, in memory", path_.c_str(), impl_->error.c_str());
}

void SettingsStore::openAsOwner() {
    Impl& m = *impl_;
    // What a launch killed part way through left beside the store: copies, never the progress.
    {
        std::error_code ec;
        for (const std::string& leftover : {path_ + ".recovering", path_ + ".reading"}) {
            fs::remove(leftover, ec);
            for (const char* suffix : kCompanions) fs::remove(leftover + suffix, ec);
        }
    }
    // Only a file or nothing may stand at the store's names: SQLite would wait for ever on a
    // named pipe, and write into a device. The store as it stands is read; nothing is written.
    if (const std::string odd = oddEntry(path_); !odd.empty()) {
        problem_ = path_ + " cannot be opened (it is " + odd + ", not a file)";
        engine::warn("store: %s is %s, not a file; running in memory only, it is left as it is", path_.c_str(), odd.c_str());
        return;
    }
    for (const char* suffix : kCompanions)
        if (const std::string odd = oddEntry(path_ + suffix); !odd.empty()) {
            if (regularFileSize(path_) > 0)
                for (auto& [key, value] : readCopy(path_, false, path_ + ".reading").rows)
                    m.values.insert_or_assign(std::move(key), Entry{value, false});
            problem_ = path_ + suffix + " is " + odd + " where the store's journal goes, so the store cannot be written";
            engine::warn("store: %s; its %zu entries are read, running in memory only, nothing will be saved", problem_.c_str(),
                         m.values.size());
            return;
        }

    // A journal that SQLite would play into the store: its own (the store's last commit was cut
    // short) when the store with it played in reads back whole and the journal was written over
    // the store's last commit (the store's change counter is the journal's, or one above it).
    // Any other is set aside with the store as they are, and the one of the two that gives the
    // more entries that read back whole is kept: the store as it was found, or with the journal.
    std::string damage;       // why the store as found is damaged ("" when it is not)
    std::optional<Rows> kept;  // what a recovery keeps, when it has been read already
    if (journalWouldBePlayed(path_)) {
        Reading played = readCopy(path_, true, path_ + ".reading");
        const std::optional<std::uint32_t> counter = changeCounter(path_);
        const bool itsOwn = counter && played.counter && (*counter == *played.counter || *counter == *played.counter + 1);
        if (!itsOwn || !played.whole) {
            Reading found = readCopy(path_, false, path_ + ".reading");
            const bool withJournal = played.rows.size() > found.rows.size();
            damage = itsOwn ? "it does not read back whole with its journal played in" : "a journal beside it is not its own";
            recoveryNote_ = std::string(withJournal ? "the store with the journal beside it played in" : "the store as it was found, without the journal beside it") +
                            " (" + std::to_string((withJournal ? played : found).rows.size()) + " entries read back whole, against " +
                            std::to_string((withJournal ? found : played).rows.size()) + (withJournal ? " without it)" : " with it played in)");
            kept = std::move(withJournal ? played : found).rows;
        }
    } else if (regularFileSize(path_) == 0) {
        // The game never leaves an empty store after its first commit: this one was cut short.
        damage = "the file is empty";
        kept = Rows{};
    } else if (!pathExists(path_) && !pathExists(path_ + "-journal") && !pathExists(path_ + "-wal") &&
               !pathExists(path_ + "-shm")) {
        // A new store: made beside and moved into place whole, never an empty file.
        if (buildBeside(path_, {}).empty()) {
            storeStepReached("built");
            moveIntoPlace(path_);
        }
    }

    if (damage.empty()) {
        const OpenResult first = m.open(path_);
        if (first == OpenResult::Ok) return;
        if (first == OpenResult::ReadOnly) {
            problem_ = path_ + " " + m.error;
            engine::warn("store: %s: %s; its values are read, running in memory only, nothing will be saved", path_.c_str(),
                         m.error.c_str());
            return;
        }
        if (first == OpenResult::Unavailable) {
            problem_ = path_ + " cannot be opened (" + m.error + ")";
            engine::warn("store: cannot open %s (%s); running in memory only, the file is left as it is", path_.c_str(),
                         m.error.c_str());
            return;
        }
        damage = m.error;
        bool existed = pathExists(path_);
        for (const char* suffix : kCompanions) existed = existed || pathExists(path_ + suffix);
        if (!existed) {
            problem_ = path_ + " cannot be created (" + m.error + ")";
            engine::warn("store: cannot create %s (%s); running in memory only, nothing will be saved", path_.c_str(),
                         m.error.c_str());
            return;
        }
    }

    // Damaged: set aside as found (the damaged store stays in place until a whole one takes it),
    // what reads back whole of it built into a new store beside it, which then takes its place in
    // one step. A launch killed at any point finds the damaged store, or the whole new one.
    const std::string aside = setAsideAsFound(path_);
    if (aside.empty()) {
        problem_ = path_ + " is damaged and cannot be set aside";
        engine::warn("store: %s is damaged (%s) and cannot be set aside; running in memory only", path_.c_str(), damage.c_str());
        return;
    }
    setAside_ = aside;
    storeStepReached("set aside");
    Rows rows = kept ? std::move(*kept) : readCopy(aside, true, path_ + ".reading").rows;
    recovered_ = rows.size();
    engine::warn("store: %s is damaged (%s); set aside as %s, %zu entries of it read back whole%s%s", path_.c_str(), damage.c_str(),
                 aside.c_str(), rows.size(), recoveryNote_.empty() ? "" : ", kept from ", recoveryNote_.c_str());
    const std::string built = buildBeside(path_, rows);
    if (built.empty()) storeStepReached("built");
    if (built.empty() && moveIntoPlace(path_) && m.open(path_) == OpenResult::Ok) return;
    // No whole store can be made here: the game goes on in memory from what was read.
    m.close();
    m.values.clear();
    for (auto& [key, value] : rows) m.values.insert_or_assign(std::move(key), Entry{value, true});
    m.dirty = m.values.size();
    problem_ = path_ + " cannot be made anew (" + (built.empty() ? m.error : built) + ")";
    engine::warn("store: cannot make %s anew (%s); running in memory only, nothing will be saved", path_.c_str(),
                 (built.empty() ? m.error : built).c_str());
}

SettingsStore::~SettingsStore() {
    // A clean shutdown keeps what the game wrote since its last flush.
    if (impl_->db && impl_->dirty && !impl_->writeDirty())
        std::fprintf(stderr, "store: final flush of %s failed (%s)\n", path_.c_str(), impl_->error.c_str());
}

bool SettingsStore::getBoolForKey(std::string_view key, bool fallback) const {
    const Entry* e = impl_->find(key);
    if (!e) return fallback;
    if (const bool* b = std::get_if<bool>(&e->value)) return *b;
    if (const int* i = std::get_if<int>(&e->value)) return *i != 0;
    return std::get<float>(e->value) != 0.0f;
}

int SettingsStore::getIntegerForKey(std::string_view key, int fallback) const {
    const Entry* e = impl_->find(key);
    if (!e) return fallback;
    if (const int* i = std::get_if<int>(&e->value)) return *i;
    if (const bool* b = std::get_if<bool>(&e->value)) return *b ? 1 : 0;
    const float f = std::get<float>(e->value);
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return fallback;  // NaN or out of range
    return static_cast<int>(f);
}

float SettingsStore::getFloatForKey(std::string_view key, float fallback) const {
    const Entry* e = impl_->find(key);
    if (!e) return fallback;
    if (const float* f = std::get_if<float>(&e->value)) return *f;
    if (const int* i = std::get_if<int>(&e->value)) return static_cast<float>(*i);
    return std::get<bool>(e->value) ? 1.0f : 0.0f;
}

void SettingsStore::setBoolForKey(std::string_view key, bool v) { impl_->set(key, v); }
void SettingsStore::setIntegerForKey(std::string_view key, int v) { impl_->set(key, v); }
void SettingsStore::setFloatForKey(std::string_view key, float v) { impl_->set(key, v); }

namespace {

// What the player hears, once per spell of failures: that progress is not saved and why, and
// again once a later save gets through.
void tellCannotSave(const std::string& reason) {
    if (Runtime::exists())
        messageBox("Progress cannot be saved",
                   ("Progress cannot be saved: " + reason +
                    ". The game keeps your progress while it runs and tries again at the next save.")
                       .c_str());
}

void tellSavedAgain() {
    if (Runtime::exists()) messageBox("Progress saved", "Progress is saved again: everything you did meanwhile is kept.");
}

}  // namespace

bool SettingsStore::flush() {
    if (Runtime::exists()) events().record({{"kind", "store"}, {"op", "flush"}});
    if (!impl_->db) return impl_->dirty == 0;  // memory only: nothing reaches a disk
    const std::size_t pending = impl_->dirty;
    if (impl_->writeDirty()) {
        if (failing_) {
            failing_ = false;
            engine::log("store: %s is saved again", path_.c_str());
            // Where the host's step still fails, the player hears when that one gets through.
            if (keepFailure_.empty()) tellSavedAgain();
        }
        if ((pending > 0 || !keepFailure_.empty()) && onCommit_) onCommit_();
        return true;
    }
    engine::warn("store: flush of %zu keys to %s failed (%s); the values stay in memory and are retried at the next flush",
                 pending, path_.c_str(), impl_->error.c_str());
    if (!failing_) {
        // Once per spell of failures: the player hears of it, plays on, and hears again when a
        // later flush gets through.
        const bool told = !keepFailure_.empty();
        failing_ = true;
        if (!told) tellCannotSave(failureReason());
    }
    return false;
}

void SettingsStore::keepFailed(const std::string& reason) {
    const std::string why = reason.empty() ? std::string("the place it is kept refused it") : reason;
    engine::warn("store: %s could not be kept (%s); it is tried again at the next save", path_.c_str(), why.c_str());
    const bool told = failing_ || !keepFailure_.empty();
    keepFailure_ = why;
    if (!told) tellCannotSave(why);
}

void SettingsStore::kept() {
    if (keepFailure_.empty()) return;
    keepFailure_.clear();
    engine::log("store: %s is kept again", path_.c_str());
    if (!failing_) tellSavedAgain();
}

std::string SettingsStore::failureReason() const {
    if (!keepFailure_.empty()) return keepFailure_;
    if (!failing_) return {};
    const fs::path folder = fs::path(path_).parent_path();
    return plainReason(impl_->failedCode, impl_->failedErrno, folder.empty() ? std::string(".") : folder.string());
}

bool SettingsStore::contains(std::string_view key) const { return impl_->find(key) != nullptr; }

std::map<std::string, StoreValue> SettingsStore::entries() const {
    std::map<std::string, StoreValue> out;
    for (const auto& [key, entry] : impl_->values) out.emplace(key, entry.value);
    return out;
}

void SettingsStore::changeOwner(StoreOwner owner, const std::string& why) {
    owner_ = owner;
    if (Runtime::exists())
        events().record({{"kind", "store"}, {"op", "owner"}, {"owner", storeOwnerName(owner)}, {"reason", why}});
    if (onOwner_) onOwner_();
}

bool SettingsStore::release(const std::string& reason) {
    if (!owned() || path_.empty()) return true;
    const bool flushed = flush();
    impl_->close();
    impl_->unlock();
    failing_ = false;
    problem_ = reason;
    engine::log("store: %s released (%s)%s", path_.c_str(), reason.c_str(), flushed ? "" : "; what was not saved stays in memory");
    changeOwner(StoreOwner::NoOne, reason);
    return flushed;
}

void SettingsStore::heldElsewhere(const std::string& reason) {
    if (path_.empty()) return;
    if (owned()) {
        if (!flush()) engine::warn("store: %s goes to another game with changes it could not save", path_.c_str());
        impl_->close();
        impl_->unlock();
        failing_ = false;
    }
    problem_ = reason;
    if (owner_ != StoreOwner::AnotherGame) changeOwner(StoreOwner::AnotherGame, reason);
}

bool SettingsStore::claim() {
    if (owned()) return true;
    if (ownership_ == StoreOwnership::FileLock && takeLock(path_ + ".lock", impl_->lockFd) == LockResult::HeldElsewhere)
        return false;
    impl_->values.clear();
    impl_->dirty = 0;
    problem_.clear();
    setAside_.clear();
    recoveryNote_.clear();
    recovered_ = 0;
    failing_ = false;
    openAsOwner();
    engine::log("store: %s claimed, %zu entries read anew", path_.c_str(), impl_->values.size());
    changeOwner(StoreOwner::ThisGame, "claimed");
    return true;
}

bool SettingsStore::isPersistent() const { return impl_->db != nullptr; }

std::size_t SettingsStore::dirtyCount() const { return impl_->dirty; }

}  // namespace engine
