/*
 * The Win32 side of BackgroundTask. A thread from CreateThread, an SRW lock and a condition
 * variable take the parts of std::thread, mutex and condition variable, so the header's queue
 * helpers keep the same rules as natively. Thread::Main is the thread's entry and is handed the
 * BackgroundTask itself.
 */
#include <windows.h>

#include <new>
#include <utility>

#include "base/BackgroundTask.h"

namespace base {

struct BackgroundTask::Thread {
    static DWORD WINAPI Main(void* task) {
        static_cast<BackgroundTask*>(task)->Run();
        return 0;
    }

    HANDLE handle = nullptr;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

namespace {

// Holds an SRW lock exclusively for a scope and releases it on every way out, including the
// failure Queue rethrows inside Post.
class Locked {
   public:
    explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Locked() { ReleaseSRWLockExclusive(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    SRWLOCK& lock_;
};

}  // namespace

BackgroundTask::BackgroundTask() : thread_(std::make_unique<Thread>()) {}

BackgroundTask::~BackgroundTask() {
    if (thread_->handle == nullptr) return;
    {
        Locked locked(thread_->lock);
        ending_ = true;
    }
    WakeAllConditionVariable(&thread_->changed);
    WaitForSingleObject(thread_->handle, INFINITE);
    CloseHandle(thread_->handle);
}

// A thread that cannot start is memory that cannot be had (its stack), so it takes the
// out-of-memory path; the task is dropped, as nothing will ever run it.
BackgroundTask::Ticket BackgroundTask::Post(std::function<void()> task) {
    {
        Locked locked(thread_->lock);
        Queue(std::move(task));
    }
    if (thread_->handle == nullptr) {
        // Stack size 0 takes the executable's default; the handle stays open until the destructor
        // closes it after the thread has ended.
        thread_->handle = CreateThread(nullptr, 0, &Thread::Main, this, 0, nullptr);
        if (thread_->handle == nullptr) {
            Locked locked(thread_->lock);
            Unqueue();
            throw std::bad_alloc();
        }
    }
    WakeAllConditionVariable(&thread_->changed);
    return posted_;
}

void BackgroundTask::WaitFor(Ticket ticket) {
    Locked locked(thread_->lock);
    while (ended_ < ticket) SleepConditionVariableSRW(&thread_->changed, &thread_->lock, INFINITE, 0);
    RethrowFailure();
}

void BackgroundTask::Run() {
    // The lock is taken by hand, not with Locked, because it is released around each task and
    // taken again before Ended.
    AcquireSRWLockExclusive(&thread_->lock);
    for (;;) {
        while (queued_.empty() && !ending_) SleepConditionVariableSRW(&thread_->changed, &thread_->lock, INFINITE, 0);
        if (ending_) break;
        std::function<void()> task = TakeNext();
        ReleaseSRWLockExclusive(&thread_->lock);
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        // The task is destroyed before the lock is taken again, so what it captured is released
        // without the lock held.
        task = nullptr;
        AcquireSRWLockExclusive(&thread_->lock);
        Ended(failure);
        WakeAllConditionVariable(&thread_->changed);
    }
    ReleaseSRWLockExclusive(&thread_->lock);
}

}  // namespace base
