#include "base/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Set on the thread that runs the test only. (The Windows build's C++ library has no
// std::this_thread::get_id.)
thread_local bool onTestThread = false;

// Spins until flag is set, for at most five seconds.
void AwaitFlag(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!flag && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TEST(BackgroundTask, RunsTasksOneAtATimeInOrderOffTheCallersThread) {
    std::vector<int> done;
    std::atomic<bool> otherThread = true;
    std::atomic<int> running = 0;
    onTestThread = true;
    base::BackgroundTask task;
    for (int i = 0; i < 50; ++i) {
        task.Post([&, i] {
            EXPECT_EQ(++running, 1) << "two tasks at once";
            // A slow task must be finished before the next one starts.
            if (i % 10 == 0) std::this_thread::sleep_for(2ms);
            otherThread = otherThread && !onTestThread;
            done.push_back(i);
            --running;
        });
    }
    task.Wait();
    ASSERT_EQ(done.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i);
    EXPECT_TRUE(otherThread);
}

// Handing over does not wait for the tasks before; waiting for a ticket waits for that task
// and those before it, not for the ones after.
TEST(BackgroundTask, PostQueuesAndWaitForWaitsUpToItsTicket) {
    std::atomic<bool> firstMayEnd = false;
    std::atomic<bool> lastMayEnd = false;
    std::atomic<int> ended = 0;
    base::BackgroundTask task;
    task.Post([&] {
        AwaitFlag(firstMayEnd);
        ++ended;
    });
    const base::BackgroundTask::Ticket second = task.Post([&] { ++ended; });
    task.Post([&] {
        AwaitFlag(lastMayEnd);
        ++ended;
    });
    EXPECT_EQ(ended, 0) << "Post returned while the first task was still held";
    firstMayEnd = true;
    task.WaitFor(second);
    EXPECT_EQ(ended, 2);
    lastMayEnd = true;
    task.Wait();
    EXPECT_EQ(ended, 3);
}

TEST(BackgroundTask, AFailureComesBackOnceAndTheTasksBehindItDoNotRun) {
    base::BackgroundTask task;
    task.Post([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(task.Wait(), std::runtime_error);
    EXPECT_NO_THROW(task.Wait());

    std::atomic<bool> mayFail = false;
    bool queuedRan = false;
    bool laterRan = false;
    task.Post([&] {
        AwaitFlag(mayFail);
        throw std::runtime_error("disk full");
    });
    const base::BackgroundTask::Ticket queued = task.Post([&] { queuedRan = true; });
    mayFail = true;
    EXPECT_THROW(task.WaitFor(queued), std::runtime_error);
    EXPECT_FALSE(queuedRan) << "a task queued behind a failed one is dropped";

    // Whether the failure comes out of the next Post or of the Wait after it depends on when
    // the failing task ran; either way it comes out once, and the task after it never runs.
    int failures = 0;
    task.Post([] { throw std::runtime_error("disk full"); });
    try {
        task.Post([&] { laterRan = true; });
    } catch (const std::runtime_error&) {
        ++failures;
    }
    try {
        task.Wait();
    } catch (const std::runtime_error&) {
        ++failures;
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(laterRan);
    task.Post([&] { laterRan = true; });
    task.Wait();
    EXPECT_TRUE(laterRan);
}

TEST(BackgroundTask, EndingWaitsForTheTaskInHandAndDropsTheRest) {
    std::atomic<bool> finished = false;
    std::atomic<bool> started = false;
    bool droppedRan = false;
    {
        base::BackgroundTask task;
        task.Post([&] {
            started = true;
            std::this_thread::sleep_for(20ms);
            finished = true;
        });
        task.Post([&] { droppedRan = true; });
        AwaitFlag(started);
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(droppedRan);
    // One that fails as it ends is dropped: nothing is left to report it to.
    EXPECT_NO_THROW({
        base::BackgroundTask task;
        task.Post([] { throw std::runtime_error("late"); });
    });
}

}  // namespace
