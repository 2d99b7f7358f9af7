// engine/store.h — the key-value settings store: booleans, integers and floats under text keys.
//
// Reads come from memory. flush() writes every changed key in one SQLite transaction to the
// store file in the writable directory, so a crash or power cut leaves the last flushed state
// whole. A file SQLite finds damaged is moved aside (never deleted, never changed) and the store
// starts from whatever of it still reads back whole (nothing at all, as on a fresh install, when
// none does); a file that cannot be opened for any other reason (permission, a lock, an
// I/O error) is left as it is and the store runs in memory, with problem() saying why. A failed
// flush keeps the values in memory and dirty; the next flush tries again. The player hears of it
// through the message box once when flushes start failing, and once more when one gets through
// again. Every write and flush is recorded in the event log.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using StoreValue = std::variant<bool, int, float>;

class SettingsStore {
public:
    // Opens (or creates) the store file. An empty path gives a store that lives in memory only.
    explicit SettingsStore(std::string path);
    ~SettingsStore();

    bool getBoolForKey(std::string_view key, bool fallback = false) const;
    int getIntegerForKey(std::string_view key, int fallback = 0) const;
    float getFloatForKey(std::string_view key, float fallback = 0.0f) const;
    void setBoolForKey(std::string_view key, bool v);
    void setIntegerForKey(std::string_view key, int v);
    void setFloatForKey(std::string_view key, float v);
    bool flush();                                    // true when everything changed is on disk
    bool contains(std::string_view key) const;

    std::map<std::string, StoreValue> entries() const;  // every key, sorted, for dumps
    const std::string& path() const { return path_; }
    bool isPersistent() const;                       // false: running in memory only
    // Why a store given a file runs in memory ("" when it saves, or lives in memory by request).
    const std::string& problem() const { return problem_; }
    // A damaged file moved aside when the store opened: where it is now ("" when none was), and
    // how many of its entries read back whole and were taken over.
    const std::string& setAside() const { return setAside_; }
    std::size_t recoveredCount() const { return recovered_; }
    std::size_t dirtyCount() const;                  // keys written since the last good flush
    // The store has a file and its last flush to it failed (a headless run then ends with a
    // failure), and why, in plain words ("the disk is full"); "" while it saves.
    bool lastFlushFailed() const { return failing_; }
    std::string failureReason() const;
    // Called after every flush that wrote changed keys into the file (a host whose folder needs
    // its own step to be kept, as a web page's does, takes it there). Null: nothing is called.
    void setCommitListener(std::function<void()> listener) { onCommit_ = std::move(listener); }

    struct Impl;
private:
    std::string path_;
    std::string problem_;
    std::string setAside_;
    std::size_t recovered_ = 0;
    bool failing_ = false;
    std::function<void()> onCommit_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
