// engine/background.h — slow work beside the frames: decoding pictures, writing a PNG, copying a
// file. The one way the engine and its hosts do work off the engine thread.
//
// The work runs on a worker thread where one can be had. Where none can (a build without
// threads, such as a web build without them, or a system that refuses one: a thread or memory
// limit), the same work runs on the engine thread instead, and everything the caller sees stays
// the same: the callbacks come on the same frames, and no std::system_error reaches the caller.
//
// Work given to these calls touches nothing of the engine (no node, store, log or runtime): only
// what it was handed. It must not throw. What it finds out goes back through its `done`, which
// runs on the engine thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

// Runs `work` off the engine thread (or, with no thread to be had, here and now), then `done` on
// the engine thread in a later step:
//   - on the virtual clock (headless runs, tests): in the next step, which waits for the work
//     there, so `done` comes on a fixed frame whatever the machine's speed;
//   - in a window: in the first step after the work has ended (looked at once per step), so the
//     frames go on meanwhile;
//   - when the runtime goes away first: the work is waited for and `done` runs before any
//     subsystem is torn down, so no thread outlives the runtime and no `done` is lost.
// Either function may be empty. Engine thread only, with a runtime.
void runInBackground(std::function<void()> work, std::function<void()> done);

// Background work that runs one piece after another, in the order it was handed over (two
// writes of one file: the later one is what stays; copies that pick free names: the first asked
// gets the first name). Each piece runs as runInBackground runs it, and the `done`s come in the
// same order. Safe to keep for the life of the process; engine thread only.
class BackgroundQueue {
public:
    BackgroundQueue();
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;
    void run(std::function<void()> work, std::function<void()> done);

    struct State;
private:
    std::shared_ptr<State> state_;
};

// Calls work(0) .. work(count - 1) side by side on up to `lanes` threads, the calling thread
// among them, and returns when every call has returned. With no thread to be had the calling
// thread makes every call itself. Needs no runtime.
void runSideBySide(std::size_t count, std::size_t lanes, const std::function<void(std::size_t)>& work);

// The same, with what follows each piece done by the calling thread as soon as that piece is
// done (then(i), in the order the pieces end) while the others go on: work(i) runs on up to
// `lanes` threads of its own and the calling thread only follows up. With no thread to be had
// the calling thread calls work(i), then then(i), for each in turn. Needs no runtime.
void runSideBySide(std::size_t count, std::size_t lanes, const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t)>& then);

// Work begun now on a thread of its own (or, with no thread to be had, done here and now), and
// waited for by wait() or at the latest by the destructor. Needs no runtime: for work that
// begins before the runtime is whole (pictures decoded while the window is being made).
class BackgroundTask {
public:
    explicit BackgroundTask(std::function<void()> work);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    void wait();  // returns once the work has; engine thread (whoever made it)

    struct State;
private:
    std::shared_ptr<State> state_;
};

// Starts `work` on a thread of its own that nobody waits for, for work that may wait long (a
// child process to reap) and so must never hold up the engine thread. False when no thread can
// be had: then `work` has not run, and the caller does without it.
bool startDetached(std::function<void()> work);

// Whether this build starts threads at all (false: every call above takes the engine-thread way).
bool threadsBuilt();

}  // namespace engine
