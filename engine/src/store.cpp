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
// Only a file SQLite itself finds damaged (SQLITE_CORRUPT, SQLITE_NOTADB, or a failed
// `PRAGMA integrity_check`) is closed and renamed aside to "<name>.corrupt-<unix time>[-n]"
// (with its -journal/-wal/-shm companions renamed alongside, so the moved copy stays readable by
// sqlite3), and the store starts with a fresh file holding every row of the damaged one that
// still reads back whole (readWhatIsLeft: a damaged index or a damaged part of the table costs
// only what cannot be read); the game's own launch rules then mend what those rows say. Any
// other failure (no permission, a lock held by another process, an I/O error, a folder in the
// file's place) leaves every file exactly as it is and the store runs in memory; a file that can
// be read but not written gives its values to the game, which then runs in memory too.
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

namespace engine {
namespace {

namespace fs = std::filesystem;

enum : int { kTypeBool = 0, kTypeInt = 1, kTypeFloat = 2 };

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

// Renames the file and its companions to "<path>.corrupt-<time>[-n]"; returns the new name
// of the main file, or "" when it could not be moved.
std::string moveAside(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    for (int n = 1; pathExists(aside) || pathExists(aside + "-journal") || pathExists(aside + "-wal"); ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code ec;
    if (pathExists(path)) {
        fs::rename(path, aside, ec);
        if (ec) return {};
    }
    for (const char* suffix : kCompanions) {
        if (pathExists(path + suffix)) fs::rename(path + suffix, aside + suffix, ec);
    }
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

// Every row of the damaged store at `aside` that reads back whole: its key is text, its value of
// its type. SQLite reads a copy (the moved file stays exactly as it was, and a journal beside it
// is rolled back in the copy as in a normal open). The rows are walked in rowid order; where a
// part of the table cannot be read, the walk goes on just past it (for a bounded number of such
// parts). The first row of a key wins.
std::vector<std::pair<std::string, StoreValue>> readWhatIsLeft(const std::string& aside) {
    std::vector<std::pair<std::string, StoreValue>> rows;
    const std::string copy = aside + ".reading";
    auto removeCopy = [&] {
        std::error_code ec;
        fs::remove(copy, ec);
        for (const char* suffix : kCompanions) fs::remove(copy + suffix, ec);
    };
    removeCopy();
    std::error_code ec;
    fs::copy_file(aside, copy, ec);
    for (const char* suffix : kCompanions)
        if (!ec && pathExists(aside + suffix) && !isSymlink(aside + suffix)) fs::copy_file(aside + suffix, copy + suffix, ec);
    if (ec) {
        engine::warn("store: cannot copy %s to read what is left of it (%s)", aside.c_str(), ec.message().c_str());
        removeCopy();
        return rows;
    }
    sqlite3* db = nullptr;
    // writable_schema lets SQLite read a file shorter than its header says (a truncated store) up
    // to where it ends, instead of refusing it whole.
    if (sqlite3_open_v2(throughRealFolder(copy).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) == SQLITE_OK) {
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
        }
    }
    sqlite3_close_v2(db);
    removeCopy();
    return rows;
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
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int len = sqlite3_column_bytes(st, 0);
            StoreValue v;
            switch (sqlite3_column_int(st, 1)) {
                case kTypeBool: v = sqlite3_column_int64(st, 2) != 0; break;
                case kTypeInt: v = static_cast<int>(sqlite3_column_int64(st, 2)); break;
                case kTypeFloat: v = static_cast<float>(sqlite3_column_double(st, 2)); break;
                default: ++skipped; continue;
            }
            if (key) values.insert_or_assign(std::string(key, static_cast<std::size_t>(len)), Entry{v, false});
        }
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
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const int len = sqlite3_column_bytes(st, 0);
                StoreValue v;
                switch (sqlite3_column_int(st, 1)) {
                    case kTypeBool: v = sqlite3_column_int64(st, 2) != 0; break;
                    case kTypeInt: v = static_cast<int>(sqlite3_column_int64(st, 2)); break;
                    case kTypeFloat: v = static_cast<float>(sqlite3_column_double(st, 2)); break;
                    default: continue;
                }
                if (key) values.insert_or_assign(std::string(key, static_cast<std::size_t>(len)), Entry{v, false});
            }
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
    const OpenResult first = impl_->open(path_);
    if (first == OpenResult::Ok) return;
    if (first == OpenResult::ReadOnly) {
        problem_ = path_ + " " + impl_->error;
        engine::warn("store: %s: %s; its values are read, running in memory only, nothing will be saved", path_.c_str(),
                    impl_->error.c_str());
        return;
    }
    if (first == OpenResult::Unavailable) {
        problem_ = path_ + " cannot be opened (" + impl_->error + ")";
        engine::warn("store: cannot open %s (%s); running in memory only, the file is left as it is", path_.c_str(),
                    impl_->error.c_str());
        return;
    }
    const std::string why = impl_->error;
    bool existed = pathExists(path_);
    for (const char* suffix : kCompanions) existed = existed || pathExists(path_ + suffix);
    if (existed) {
        const std::string aside = moveAside(path_);
        if (aside.empty()) {
            problem_ = path_ + " is damaged and cannot be moved aside";
            engine::warn("store: %s is damaged (%s) and cannot be moved aside; running in memory only", path_.c_str(), why.c_str());
            return;
        }
        setAside_ = aside;
        const auto rows = readWhatIsLeft(aside);
        engine::warn("store: %s is damaged (%s); moved aside to %s, %zu entries of it read back whole", path_.c_str(),
                     why.c_str(), aside.c_str(), rows.size());
        if (impl_->open(path_) == OpenResult::Ok) {
            // What could be read goes into the fresh file at once, in one commit.
            for (const auto& [key, value] : rows) impl_->values.insert_or_assign(key, Entry{value, true});
            impl_->dirty = impl_->values.size();
            recovered_ = rows.size();
            if (!impl_->writeDirty())
                engine::warn("store: the entries read back from %s cannot be written to %s yet (%s)", aside.c_str(),
                             path_.c_str(), impl_->error.c_str());
            return;
        }
        for (const auto& [key, value] : rows) impl_->values.insert_or_assign(key, Entry{value, true});
        impl_->dirty = impl_->values.size();
        recovered_ = rows.size();
    }
    problem_ = path_ + " cannot be created (" + impl_->error + ")";
    engine::warn("store: cannot create %s (%s); running in memory only, nothing will be saved", path_.c_str(),
                impl_->error.c_str());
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

bool SettingsStore::flush() {
    if (Runtime::exists()) events().record({{"kind", "store"}, {"op", "flush"}});
    if (!impl_->db) return impl_->dirty == 0;  // memory only: nothing reaches a disk
    const std::size_t pending = impl_->dirty;
    if (impl_->writeDirty()) {
        if (failing_) {
            failing_ = false;
            engine::log("store: %s is saved again", path_.c_str());
            if (Runtime::exists())
                messageBox("Progress saved", "Progress is saved again: everything you did meanwhile is kept.");
        }
        if (pending > 0 && onCommit_) onCommit_();
        return true;
    }
    engine::warn("store: flush of %zu keys to %s failed (%s); the values stay in memory and are retried at the next flush",
                 pending, path_.c_str(), impl_->error.c_str());
    if (!failing_) {
        // Once per spell of failures: the player hears of it, plays on, and hears again when a
        // later flush gets through.
        failing_ = true;
        if (Runtime::exists())
            messageBox("Progress cannot be saved",
                       ("Progress cannot be saved: " + failureReason() +
                        ". The game keeps your progress while it runs and tries again at the next save.")
                           .c_str());
    }
    return false;
}

std::string SettingsStore::failureReason() const {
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
