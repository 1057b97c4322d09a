/*
 * Runs one task at a time on a worker thread that starts with the first Start. A non-empty task_
 * marks a task in hand, and clearing it under the lock is what releases Start, Wait and the
 * destructor. An exception the task throws is kept in failure_ and rethrown once by the next Wait.
 */
#include "base/BackgroundTask.h"

#include <utility>

BackgroundTask::~BackgroundTask() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        // The task in hand finishes before ending_ is set.
        changed_.wait(lock, [&] { return !task_; });
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundTask::Start(std::function<void()> task) {
    Wait();
    {
        std::lock_guard lock(mutex_);
        task_ = std::move(task);
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
}

void BackgroundTask::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !task_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundTask::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return task_ || ending_; });
        // Woken with no task, ending_ must be set, so the thread returns.
        if (!task_) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        task_ = nullptr;
        changed_.notify_all();
    }
}
