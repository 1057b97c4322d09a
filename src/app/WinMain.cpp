#include <windows.h>

#include "app/Startup_win.h"
#include "ui/MainWindow_win.h"

// Start-up decides everything; afterwards the process lives only while the window is open.
// A completed run ends the process inside Main; a run that failed from the command line
// returns with no window, and the process ends here, as it does when the window is closed,
// with the exit code of the last run (or of none).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    app::Main();
    MSG message;
    while (ui::IsMainWindowOpen() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (ui::TakeDialogMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(app::ProcessExitCode());
}
