#pragma once
#include <exception>
#include <functional>
#include <memory>

namespace base {

// Runs one task at a time on a thread of its own: while a piece is converted, the next one
// is read on one such thread and the one before is written on another, so that a run takes
// about as long as the slowest of the three, not their sum. The thread starts with the
// first task; when it cannot, Start throws (std::system_error natively, std::bad_alloc on
// Windows) and the task does not run.
class BackgroundTask {
   public:
    BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    // Waits for the task in hand, whatever it throws, and ends the thread.
    ~BackgroundTask();

    // Hands over the next task; waits first for the one in hand, rethrowing what it threw.
    void Start(std::function<void()> task);
    // Waits until the task in hand has ended; rethrows what it threw.
    void Wait();

   private:
    void Run();

    // The thread and what guards the fields below: std::thread and its mutex natively
    // (BackgroundTask_std.cpp), Win32 threads and locks on Windows (BackgroundTask_win.cpp),
    // which keeps the pthread library out of the program.
    struct Thread;
    std::unique_ptr<Thread> thread_;
    std::function<void()> task_;  // empty when there is none in hand
    std::exception_ptr failure_;
    bool ending_ = false;
};

}  // namespace base
