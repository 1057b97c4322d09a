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
        std::unique_lock lock(thread_->mutex);
        thread_->changed.wait(lock, [&] { return !task_; });
        ending_ = true;
    }
    thread_->changed.notify_all();
    thread_->thread.join();
}

void BackgroundTask::Start(std::function<void()> task) {
    Wait();
    {
        std::lock_guard lock(thread_->mutex);
        task_ = std::move(task);
    }
    if (!thread_->thread.joinable()) thread_->thread = std::thread([this] { Run(); });
    thread_->changed.notify_all();
}

void BackgroundTask::Wait() {
    std::unique_lock lock(thread_->mutex);
    thread_->changed.wait(lock, [&] { return !task_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundTask::Run() {
    std::unique_lock lock(thread_->mutex);
    for (;;) {
        thread_->changed.wait(lock, [&] { return task_ || ending_; });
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
        thread_->changed.notify_all();
    }
}

}  // namespace base
