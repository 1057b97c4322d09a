/*
 * The standard-library side of BackgroundTask. One std::thread, one mutex and one condition
 * variable serve both directions: the worker waits for queued tasks or ending_, and WaitFor waits
 * for ended_ to reach a ticket. The header's inline queue helpers run here with the mutex held.
 */
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/BackgroundTask.h"

namespace base {

struct BackgroundTask::Thread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
};

BackgroundTask::BackgroundTask() : thread_(std::make_unique<Thread>()) {}

BackgroundTask::~BackgroundTask() {
    if (!thread_->thread.joinable()) return;
    {
        std::lock_guard lock(thread_->mutex);
        ending_ = true;
    }
    thread_->changed.notify_all();
    thread_->thread.join();
}

BackgroundTask::Ticket BackgroundTask::Post(std::function<void()> task) {
    {
        std::lock_guard lock(thread_->mutex);
        Queue(std::move(task));
    }
    // The thread starts only with the first task. If std::thread throws, the task just queued is
    // taken back, so posted_ and ended_ stay in step and no waiter waits for that ticket.
    if (!thread_->thread.joinable()) {
        try {
            thread_->thread = std::thread([this] { Run(); });
        } catch (...) {
            std::lock_guard lock(thread_->mutex);
            Unqueue();
            throw;
        }
    }
    thread_->changed.notify_all();
    return posted_;
}

void BackgroundTask::WaitFor(Ticket ticket) {
    std::unique_lock lock(thread_->mutex);
    thread_->changed.wait(lock, [&] { return ended_ >= ticket; });
    RethrowFailure();
}

void BackgroundTask::Run() {
    std::unique_lock lock(thread_->mutex);
    for (;;) {
        thread_->changed.wait(lock, [&] { return !queued_.empty() || ending_; });
        // ending_ is tested before the queue, so tasks still queued at destruction are dropped,
        // not run.
        if (ending_) return;
        std::function<void()> task = TakeNext();
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;
        lock.lock();
        Ended(failure);
        thread_->changed.notify_all();
    }
}

}  // namespace base
