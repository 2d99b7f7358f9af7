// Work off the engine thread: where it runs, when its `done` comes, in which order; and the same
// answers in a process that can start no thread at all.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "../support/child_process.h"
#include "engine/background.h"
#include "engine_fixture.h"

namespace {

using namespace engine;

class BackgroundTest : public enginetest::EngineTest {
protected:
    // What one run of the scenario below saw. `timeline` must read the same with threads and
    // without; `offThread` counts the pieces of work that ran on another thread.
    struct Seen {
        std::string timeline;
        int offThread = 0;
    };

    // Background work of every kind the engine has: single pieces, a queue whose first piece is
    // the slowest, side-by-side calls and a detached start.
    Seen scenario() {
        std::ostringstream line;
        std::mutex m;
        std::vector<int> workOrder;
        std::atomic<int> offThread{0};
        const std::thread::id engineThread = std::this_thread::get_id();
        auto note = [&](int piece) {
            if (std::this_thread::get_id() != engineThread) ++offThread;
            std::lock_guard lock(m);
            workOrder.push_back(piece);
        };
        auto done = [&](int piece) {
            return [&line, piece, this] {
                line << "done " << piece << " in frame " << rt_->frames() << "; ";
                EXPECT_TRUE(Runtime::exists());
            };
        };
        const std::uint64_t start = rt_->frames();
        line << "from frame " << start << "; ";

        runInBackground([&] { note(0); }, done(0));
        runInBackground({}, done(1));  // nothing to do: the done comes all the same
        BackgroundQueue queue;
        queue.run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            note(2);
        }, done(2));
        queue.run({}, done(3));
        queue.run([&] { note(4); }, done(4));
        line << "a step; ";
        frames(1);
        line << "after it; queue work:";
        for (int piece : workOrder)
            if (piece != 0) line << ' ' << piece;
        line << "; ";
        frames(2);

        std::vector<int> calls(8, 0);
        runSideBySide(calls.size(), 4, [&](std::size_t i) {
            if (std::this_thread::get_id() != engineThread) ++offThread;
            ++calls[i];
        });
        line << "side by side:";
        for (int c : calls) line << ' ' << c;

        // Followed up on the engine thread, each piece once and only after its own work.
        std::vector<std::atomic<int>> worked(8);
        std::vector<int> followed(8, 0);
        bool followedHere = true, afterItsWork = true;
        runSideBySide(
            worked.size(), 4,
            [&](std::size_t i) {
                if (std::this_thread::get_id() != engineThread) ++offThread;
                if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the first ends last
                ++worked[i];
            },
            [&](std::size_t i) {
                followedHere = followedHere && std::this_thread::get_id() == engineThread;
                afterItsWork = afterItsWork && worked[i] == 1;
                ++followed[i];
            });
        line << "; followed up:";
        for (int c : followed) line << ' ' << c;
        line << (followedHere ? " here" : " elsewhere") << (afterItsWork ? ", each after its work" : ", too early");

        // A task of its own, waited for.
        int taskRuns = 0;
        {
            BackgroundTask task([&] {
                note(5);
                ++taskRuns;
            });
            task.wait();
            line << "; task: " << taskRuns;
            BackgroundTask waitedByItsEnd([&] { ++taskRuns; });
        }
        line << ", " << taskRuns;
        Seen seen;
        seen.timeline = line.str();
        seen.offThread = offThread;
        return seen;
    }
};

TEST_F(BackgroundTest, DoneComesOnTheEngineThreadInTheNextStepInTheOrderAsked) {
    const Seen seen = scenario();
    // The queue's first piece takes longest, and still its done comes first.
    EXPECT_NE(seen.timeline.find("a step; done 0 in frame 1; done 1 in frame 1; done 2 in frame 1; done 3 in frame 1; "
                                 "done 4 in frame 1; after it; queue work: 2 4; "),
              std::string::npos)
        << seen.timeline;
    EXPECT_NE(seen.timeline.find("side by side: 1 1 1 1 1 1 1 1; followed up: 1 1 1 1 1 1 1 1 here, each after its "
                                 "work; task: 1, 2"),
              std::string::npos)
        << seen.timeline;
    EXPECT_GE(seen.offThread, 3 + 8 + 1) << "the pieces of work ran on threads of their own";
}

TEST_F(BackgroundTest, AQueueRunsItsWorkOneAfterAnotherInTheOrderAsked) {
    std::mutex m;
    std::vector<int> order;
    BackgroundQueue queue;
    for (int i = 0; i < 6; ++i)
        queue.run([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(6 - i));  // the later, the quicker
            std::lock_guard lock(m);
            order.push_back(i);
        }, {});
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(BackgroundTest, WorkUnderWayWhenTheRuntimeGoesIsFinishedFirst) {
    bool doneRan = false, storeThere = false, moreDone = false;
    runInBackground([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
                    [&] {
                        doneRan = true;
                        storeThere = Runtime::exists() && Runtime::current().store().path().empty() == false;
                        // A done that asks for more work: that too is finished before the end.
                        runInBackground({}, [&] { moreDone = true; });
                    });
    rt_.reset();
    EXPECT_TRUE(doneRan);
    EXPECT_TRUE(storeThere) << "the done ran while the runtime was still whole";
    EXPECT_TRUE(moreDone);
}

// A process that may start no thread (a limit on the user's processes, which counts threads;
// root is never held to it, so a root test becomes "nobody" first): every piece of work runs on
// the engine thread, and every done comes on the frame it comes on with threads.
TEST_F(BackgroundTest, WithNoThreadToBeHadEveryDoneComesOnTheSameFrame) {
    const Seen threaded = scenario();
    // A runtime of its own for the child, as fresh as the one the scenario above started from.
    rt_.reset();
    const testsupport::ChildEnd end = testsupport::runInChild([&](int fd) {
        if (::getuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(126);
        }
        const rlimit one{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(126);
        try {
            std::thread([] {}).join();
            ::_exit(125);  // the limit does not bite
        } catch (const std::system_error&) {
        }
        RuntimeOptions o;
        o.audio = false;
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
        const Seen limited = scenario();
        rt_.reset();
        testsupport::tellParent(fd, std::to_string(limited.offThread) + "\n" + limited.timeline);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    const std::string& got = end.said;
    ASSERT_TRUE(end.exited()) << "the child died of signal " << end.signal();
    if (end.code() == 126) GTEST_SKIP() << "no user to run the limited child as";
    ASSERT_NE(end.code(), 125) << "a thread could still be started under the limit";
    EXPECT_EQ(end.code(), 0);
    const std::size_t nl = got.find('\n');
    ASSERT_NE(nl, std::string::npos) << got;
    EXPECT_EQ(got.substr(0, nl), "0") << "work ran off the engine thread under the limit";
    EXPECT_EQ(got.substr(nl + 1), threaded.timeline);
}

}  // namespace
