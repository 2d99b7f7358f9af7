// engine/store.h — the key-value settings store: booleans, integers and floats under text keys.
//
// Reads come from memory. flush() writes every changed key in one SQLite transaction to the
// store file in the writable directory, so a crash or power cut leaves the last flushed state
// whole. A damaged file (one SQLite finds damaged, an empty one, or one with a journal beside it
// that is not its own) is set aside (never deleted, never changed) and the store starts from
// whatever of it still reads back whole (nothing at all, as on a fresh install, when none does);
// a file that cannot be opened for any other reason (permission, a lock, an I/O error, a named
// pipe where its journal goes) is left as it is and the store runs in memory, with problem()
// saying why. A failed
// flush keeps the values in memory and dirty; the next flush tries again. The player hears of it
// through the message box once when flushes start failing, and once more when one gets through
// again. Every write and flush is recorded in the event log.
//
// One owner: a store file is saved to by one game at a time, its owner. Another game on the same
// folder (a second launch, another browser tab) reads the file as it stands but never writes it:
// it plays in memory, isPersistent() is false and problem() says why; the game tells the player.
// Who owns it is decided by an flock on "<file>.lock" beside the store (StoreOwnership::FileLock,
// the desktop and Android: the system drops it when the process dies, however it dies), or by
// the host (StoreOwnership::Host, a web page: the page's own lock decides and calls claim() or
// heldElsewhere()). An owner may release() the file (what is dirty is flushed first) and a store
// that does not own it may claim() it, which reads the file anew, as the last owner left it.
// Every change of owner is recorded in the event log ({"kind":"store","op":"owner",...}).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using StoreValue = std::variant<bool, int, float>;

// Who decides which game owns a store's file (see the top of this file).
enum class StoreOwnership {
    FileLock,  // an flock on "<file>.lock", taken when the store opens and by claim()
    Host,      // the host: the store opens not owning; the host calls claim() when it may save
};

// Where a store stands with its file.
enum class StoreOwner {
    ThisGame,     // it owns the file (or lives in memory by request): reads and saves are its own
    AnotherGame,  // another game owns the file: read when this store opened, never written
    NoOne,        // released, or not yet claimed under StoreOwnership::Host: plays in memory
};
const char* storeOwnerName(StoreOwner owner);  // "this-game", "another-game", "no-one"

class SettingsStore {
public:
    // Opens (or creates) the store file. An empty path gives a store that lives in memory only.
    explicit SettingsStore(std::string path, StoreOwnership ownership = StoreOwnership::FileLock);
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
    // Where the entries taken over came from when there was a choice (a journal beside the file
    // that is not its own: "the store as it was found, without the journal beside it (N entries
    // read back whole, against M with it played in)", or the other way); "" otherwise.
    const std::string& recoveryNote() const { return recoveryNote_; }
    std::size_t dirtyCount() const;                  // keys written since the last good flush
    // The store has a file and its last flush to it failed (a headless run then ends with a
    // failure), and why, in plain words ("the disk is full"); "" while it saves.
    bool lastFlushFailed() const { return failing_ || !keepFailure_.empty(); }
    std::string failureReason() const;
    // Called after every flush that wrote changed keys into the file (a host whose folder needs
    // its own step to be kept, as a web page's does, takes it there), and after every flush while
    // that step last failed, so that it is tried again. Null: nothing is called.
    void setCommitListener(std::function<void()> listener) { onCommit_ = std::move(listener); }
    // How that host's step ended: the folder could not be kept (`reason` in plain words, "the
    // browser's storage for this site is full"), or it was. The player hears of it as of a failed
    // flush: once when keeping starts failing, once more when it works again; meanwhile
    // lastFlushFailed() holds and failureReason() is `reason`.
    void keepFailed(const std::string& reason);
    void kept();

    // --- the owner of the file ---
    StoreOwner owner() const { return owner_; }
    bool owned() const { return owner_ == StoreOwner::ThisGame; }
    // Gives the file up: flushes what is dirty (false when that fails: the values stay in memory),
    // closes it, drops the lock and plays on in memory; problem() then reads `reason`. Nothing
    // happens to a store that does not own its file.
    bool release(const std::string& reason);
    // Takes the file over: under FileLock when no other game holds its lock (false when one
    // does), under Host at once. Every value in memory is replaced by the file's, read anew as its
    // last owner left it (what this store changed meanwhile is dropped: it was never the saved
    // progress); then the store saves to it as at a launch. True when the store owns the file now.
    bool claim();
    // The host's word that another game owns the file now (a web page whose lock went to another
    // tab): an owner releases it as release() does; either way owner() reads AnotherGame.
    void heldElsewhere(const std::string& reason);
    // Called after every change of owner() (the game tells the player, or shows the values read
    // anew after a claim). Null: nothing is called.
    void setOwnerListener(std::function<void()> listener) { onOwner_ = std::move(listener); }

    struct Impl;
private:
    void changeOwner(StoreOwner owner, const std::string& why);
    void openAsOwner();       // the launch's open: recovery of a damaged file included
    void openAsReader();      // reads the file without ever writing it (another game owns it)

    std::string path_;
    StoreOwnership ownership_;
    StoreOwner owner_ = StoreOwner::ThisGame;
    std::function<void()> onOwner_;
    std::string problem_;
    std::string setAside_;
    std::string recoveryNote_;
    std::size_t recovered_ = 0;
    bool failing_ = false;
    std::string keepFailure_;  // why the host's step last failed; "" while it keeps
    std::function<void()> onCommit_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
