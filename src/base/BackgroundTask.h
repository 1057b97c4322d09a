#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs one task at a time on a thread of its own: a converted piece is written while the
// next one is read and converted, so that a run takes about as long as the slower of the
// two, not their sum. The thread starts with the first task.
class BackgroundTask {
public:
    BackgroundTask() = default;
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

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;  // empty when there is none in hand
    std::exception_ptr failure_;
    bool ending_ = false;
};
