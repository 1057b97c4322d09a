#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// Runs tasks on a thread of its own, one at a time, in the order they were handed over, while
// the caller goes on: a run writes each converted piece, and reads the next when this thread
// is free first, while the caller converts. The thread starts with the first task; when it
// cannot, Post throws (std::system_error natively, std::bad_alloc on Windows) and the task
// does not run.
class BackgroundTask {
   public:
    // Tells a task handed over from those before it: they run in the order of their tickets.
    using Ticket = uint64_t;

    BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    // Waits for the task in hand, whatever it throws, drops those not begun and ends the thread.
    ~BackgroundTask();

    // Queues the next task without waiting for those before it. A failure of an earlier task
    // that no wait has reported yet comes out here instead; the task is then not queued.
    Ticket Post(std::function<void()> task);
    // Waits until the task of the ticket, and so every task before it, has ended; rethrows a
    // failure no wait has reported yet. Once a task has thrown, the tasks queued behind it do
    // not run.
    void WaitFor(Ticket ticket);
    // Waits until every task handed over has ended.
    void Wait() { WaitFor(posted_); }

   private:
    void Run();
    // The queue's bookkeeping, the same on both platforms (below); each is called with the
    // lock held.
    void Queue(std::function<void()> task);  // rethrows a failure not yet reported instead
    void Unqueue();                          // takes back the task just queued
    std::function<void()> TakeNext();
    void Ended(const std::exception_ptr& failure);  // of the task taken; a failure drops the rest
    void RethrowFailure();

    // The thread and what guards the fields below: std::thread and its mutex natively
    // (BackgroundTask_std.cpp), Win32 threads and locks on Windows (BackgroundTask_win.cpp),
    // which keeps the pthread library out of the program.
    struct Thread;
    std::unique_ptr<Thread> thread_;
    // Never more than a few (a run's: a write, the next write, a read ahead): a vector takes
    // less of the program than a deque would.
    std::vector<std::function<void()>> queued_;
    Ticket posted_ = 0;  // the ticket of the last task handed over
    Ticket ended_ = 0;   // of the last one that ended, or was dropped after a failure
    std::exception_ptr failure_;
    bool ending_ = false;
};

inline void BackgroundTask::Queue(std::function<void()> task) {
    RethrowFailure();
    queued_.push_back(std::move(task));
    ++posted_;
}

inline void BackgroundTask::Unqueue() {
    queued_.pop_back();
    --posted_;
}

inline std::function<void()> BackgroundTask::TakeNext() {
    std::function<void()> task = std::move(queued_.front());
    queued_.erase(queued_.begin());
    return task;
}

inline void BackgroundTask::Ended(const std::exception_ptr& failure) {
    ++ended_;
    if (!failure) return;
    // The tasks behind a failed one do not run: a write after a failed write would leave a
    // gap in the file.
    failure_ = failure;
    ended_ += queued_.size();
    queued_.clear();
}

inline void BackgroundTask::RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace base
