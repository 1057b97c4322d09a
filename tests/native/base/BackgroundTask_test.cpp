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

TEST(BackgroundTask, RunsTasksOneAtATimeInOrderOffTheCallersThread) {
    std::vector<int> done;
    std::atomic<bool> otherThread = true;
    onTestThread = true;
    base::BackgroundTask task;
    for (int i = 0; i < 50; ++i) {
        task.Start([&, i] {
            // A slow task must be finished before the next one starts.
            if (i % 10 == 0) std::this_thread::sleep_for(2ms);
            otherThread = otherThread && !onTestThread;
            done.push_back(i);
        });
    }
    task.Wait();
    ASSERT_EQ(done.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i);
    EXPECT_TRUE(otherThread);
}

TEST(BackgroundTask, AFailureComesBackOnceAtTheNextWaitOrStart) {
    base::BackgroundTask task;
    task.Start([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(task.Wait(), std::runtime_error);
    EXPECT_NO_THROW(task.Wait());

    bool ran = false;
    task.Start([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(task.Start([&] { ran = true; }), std::runtime_error);
    EXPECT_FALSE(ran) << "a task after a failure is not started";
    task.Start([&] { ran = true; });
    task.Wait();
    EXPECT_TRUE(ran);
}

TEST(BackgroundTask, EndingWaitsForTheTaskInHand) {
    std::atomic<bool> finished = false;
    {
        base::BackgroundTask task;
        task.Start([&] {
            std::this_thread::sleep_for(20ms);
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
    // One that fails as it ends is dropped: nothing is left to report it to.
    EXPECT_NO_THROW({
        base::BackgroundTask task;
        task.Start([] { throw std::runtime_error("late"); });
    });
}

}  // namespace
