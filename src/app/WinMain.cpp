#include <windows.h>

#include "app/Startup_win.h"
#include "app/mainProc_win.h"
#include "ui/LoadedForms.h"

// Start-up decides everything; afterwards the process lives only while a window is loaded.
// A completed run ends the process inside Main; a run that failed from the command line
// returns with no window, and the process ends here, as it does when the window is closed,
// with the exit code of the last run (or of none).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    mainProc::Main();
    MSG message;
    while (!LoadedForms().empty() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(mainProc::ProcessExitCode());
}
