#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "files/WholeFile_win.h"

namespace run_test {

// What the run's seams saw, in order ("ShowWindow", "ReportError 53", "PressKey 116", ...).
extern std::vector<std::string> effects;
// The whole command line the run sees in place of the process's own.
extern std::wstring commandLine;
// What the window was last shown with.
extern settings::RunRequest shownRequest;

// While it lives, the run's seams record into `effects` instead of acting, with the default
// options in place of a Zorvek.ini that may lie beside the tests. With showErrorBox the real error box is shown too.
// The seams and the file functions come back when it ends.
class RecordingSeams {
   public:
    explicit RecordingSeams(bool showErrorBox = false);
    ~RecordingSeams();
    RecordingSeams(const RecordingSeams&) = delete;
    RecordingSeams& operator=(const RecordingSeams&) = delete;

    // The file functions as they were, for a test that injects a different fault per case.
    const files::WholeFileApi& OriginalFileApi() const { return savedFileApi_; }

   private:
    app::RunSeams savedEffects_;
    files::WholeFileApi savedFileApi_;
};

}  // namespace run_test
