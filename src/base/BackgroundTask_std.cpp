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
        RethrowFailure();
        queued_.push_back(std::move(task));
        ++posted_;
    }
    if (!thread_->thread.joinable()) {
        try {
            thread_->thread = std::thread([this] { Run(); });
        } catch (...) {
            std::lock_guard lock(thread_->mutex);
            queued_.pop_back();
            --posted_;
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

void BackgroundTask::RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundTask::Run() {
    std::unique_lock lock(thread_->mutex);
    for (;;) {
        thread_->changed.wait(lock, [&] { return !queued_.empty() || ending_; });
        if (ending_) return;
        std::function<void()> task = std::move(queued_.front());
        queued_.erase(queued_.begin());
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;
        lock.lock();
        ++ended_;
        if (failure) {
            // The tasks behind a failed one do not run: a write after a failed write would
            // leave a gap in the file.
            failure_ = failure;
            ended_ += queued_.size();
            queued_.clear();
        }
        thread_->changed.notify_all();
    }
}

}  // namespace base
