// Work off the engine thread; see engine/background.h.
#include "engine/background.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "runtime_impl.h"

namespace engine {
namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsBuilt = false;
#else
constexpr bool kThreadsBuilt = true;
#endif

// A thread running `work`, or an empty (not joinable) one where none can be had; then `work`
// has not run. The work is held by a shared pointer, so a refused thread leaves it in the caller's
// hands whole.
std::thread tryThread(const std::shared_ptr<std::function<void()>>& work) {
    if constexpr (!kThreadsBuilt) return {};
    try {
        return std::thread([work] { (*work)(); });
    } catch (const std::system_error&) {
        return {};
    }
}

// One runInBackground call: finished (joined, `done` run) on the engine thread, once.
struct BackgroundJob final : PendingWork {
    std::thread worker;
    std::atomic<bool> ended{false};         // the work has returned (set by whoever ran it)
    std::function<void()> done;             // engine thread only
    std::weak_ptr<BackgroundJob> previous;  // in a queue: the piece before, whose `done` comes first
    bool finished = false;

    ~BackgroundJob() override {
        if (worker.joinable()) worker.join();
    }
    void finish() override {
        if (finished) return;
        finished = true;
        if (const std::shared_ptr<BackgroundJob> before = previous.lock()) before->finish();
        if (worker.joinable()) worker.join();
        // Taken out first: what `done` holds (a target kept alive for it, say) goes with this call.
        const std::function<void()> call = std::move(done);
        done = nullptr;
        if (call) call();
    }
};

// The engine thread's look at a job: at once on the virtual clock, else once the work is done
// (one look per step).
struct FinishWhenEnded {
    std::shared_ptr<BackgroundJob> job;
    void operator()() const {
        Runtime& rt = Runtime::current();
        if (rt.options().window && !job->ended.load(std::memory_order_acquire)) {
            rt.post(*this);
            return;
        }
        job->finish();
    }
};

// Starts a job: `work` on a thread, or here; its `done` when FinishWhenEnded or the runtime's end
// finishes it.
std::shared_ptr<BackgroundJob> start(std::function<void()> work, std::function<void()> done,
                                     std::weak_ptr<BackgroundJob> previous = {}) {
    assert(Runtime::exists() && "background work needs a runtime: its done runs in one of the runtime's steps");
    Runtime& rt = Runtime::current();
    auto job = std::make_shared<BackgroundJob>();
    job->done = std::move(done);
    job->previous = std::move(previous);
    if (work) {
        BackgroundJob* raw = job.get();  // lives until the worker is joined (finish or ~BackgroundJob)
        auto task = std::make_shared<std::function<void()>>([raw, w = std::move(work)] {
            w();
            raw->ended.store(true, std::memory_order_release);
        });
        job->worker = tryThread(task);
        if (!job->worker.joinable()) (*task)();  // no thread to be had: the work is done here
    } else {
        job->ended.store(true, std::memory_order_release);
    }
    rt.impl().finishBeforeTeardown(job);
    rt.post(FinishWhenEnded{job});
    return job;
}

}  // namespace

bool threadsBuilt() { return kThreadsBuilt; }

void runInBackground(std::function<void()> work, std::function<void()> done) { start(std::move(work), std::move(done)); }

// --- one after another ---

struct BackgroundQueue::State {
    std::mutex mutex;
    std::condition_variable turn;
    std::uint64_t nextTicket = 0;       // handed to the next piece of work
    std::uint64_t serving = 0;          // the ticket whose work may run
    std::weak_ptr<BackgroundJob> last;  // engine thread only
};

BackgroundQueue::BackgroundQueue() : state_(std::make_shared<State>()) {}

BackgroundQueue::~BackgroundQueue() = default;

void BackgroundQueue::run(std::function<void()> work, std::function<void()> done) {
    if (work) {
        std::uint64_t ticket;
        {
            std::lock_guard lock(state_->mutex);
            ticket = state_->nextTicket++;
        }
        // The work waits for every earlier piece's. An earlier piece is always under way (on its
        // thread) or done, so the wait ends, even for a piece that runs on the engine thread.
        work = [state = state_, ticket, w = std::move(work)] {
            {
                std::unique_lock lock(state->mutex);
                state->turn.wait(lock, [&] { return state->serving == ticket; });
            }
            w();
            {
                std::lock_guard lock(state->mutex);
                ++state->serving;
            }
            state->turn.notify_all();
        };
    }
    state_->last = start(std::move(work), std::move(done), state_->last);
}

void runSideBySide(std::size_t count, std::size_t lanes, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    auto lane = std::make_shared<std::function<void()>>([&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    });
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(std::max<std::size_t>(lanes, 1), count);
    for (std::size_t i = 1; i < wanted; ++i) {
        std::thread t = tryThread(lane);
        if (!t.joinable()) break;  // no more threads: the ones there (and this one) do the rest
        helpers.push_back(std::move(t));
    }
    (*lane)();
    for (std::thread& t : helpers) t.join();
}

void runSideBySide(std::size_t count, std::size_t lanes, const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t)>& then) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::size_t> done;  // pieces whose work has returned and that wait for their then
    std::vector<std::size_t> batch;
    // Room for every piece in both lists, made here: a lane that found no memory to note a piece
    // done would end the process, where this thread's failure reaches the caller.
    done.reserve(count);
    batch.reserve(count);
    auto lane = std::make_shared<std::function<void()>>([&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
            {
                std::lock_guard lock(mutex);
                done.push_back(i);
            }
            ended.notify_one();
        }
    });
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(std::max<std::size_t>(lanes, 1), count);
    for (std::size_t i = 0; i < wanted; ++i) {
        std::thread t = tryThread(lane);
        if (!t.joinable()) break;
        helpers.push_back(std::move(t));
    }
    if (helpers.empty()) {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
            then(i);
        }
        return;
    }
    for (std::size_t followed = 0; followed < count;) {
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] { return !done.empty(); });
            batch.swap(done);
        }
        for (std::size_t i : batch) then(i);
        followed += batch.size();
        batch.clear();
    }
    for (std::thread& t : helpers) t.join();
}

struct BackgroundTask::State {
    std::thread thread;  // not joinable: the work was done in the constructor, or waited for
};

BackgroundTask::BackgroundTask(std::function<void()> work) : state_(std::make_shared<State>()) {
    if (!work) return;
    auto task = std::make_shared<std::function<void()>>(std::move(work));
    state_->thread = tryThread(task);
    if (!state_->thread.joinable()) (*task)();  // no thread to be had: the work is done here
}

BackgroundTask::~BackgroundTask() { wait(); }

void BackgroundTask::wait() {
    if (state_->thread.joinable()) state_->thread.join();
}

bool startDetached(std::function<void()> work) {
    if (!work) return true;
    std::thread t = tryThread(std::make_shared<std::function<void()>>(std::move(work)));
    if (!t.joinable()) return false;
    t.detach();
    return true;
}

}  // namespace engine
