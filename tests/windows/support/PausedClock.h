#pragma once
#include <windows.h>

#include "files/WholeFile_win.h"

// While it lives, the retry deadline of the file functions runs on a clock that only their
// pauses between tries move, and the pauses take no time: a retry time of seconds runs out
// at once, and Waited() is what the code waited by its own clock. For the code that runs in
// the test's own process; a holder that must let go in real time needs the real clock.
class PausedClock {
   public:
    PausedClock() : saved_(files::FileApi()) {
        now_ = 0;
        files::FileApi().Clock = Now;
        files::FileApi().Pause = Pause;
    }
    ~PausedClock() {
        files::FileApi().Clock = saved_.Clock;
        files::FileApi().Pause = saved_.Pause;
    }
    PausedClock(const PausedClock&) = delete;
    PausedClock& operator=(const PausedClock&) = delete;

    ULONGLONG Waited() const { return now_; }
    void Restart() { now_ = 0; }

   private:
    static ULONGLONG WINAPI Now() { return now_; }
    static void WINAPI Pause(DWORD milliseconds) { now_ += milliseconds; }
    static inline ULONGLONG now_ = 0;
    files::WholeFileApi saved_;
};
