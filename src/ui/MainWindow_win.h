#pragma once
#include <windows.h>

#include "base/ErrorRecord.h"
#include "settings/RunRequest.h"

namespace ui {

// The program's one window, as the layers above see it.

// What the window's commands do beyond the window, handed to it by the program that opens
// it: the window knows nothing of the program above it.
struct MainWindowCommands {
    // Converts the request's file by its mode; returns after the digit-count message or a
    // reported error, with the window to be shown again by the run.
    void (*RunConversion)(const settings::RunRequest& request) = nullptr;
    // Writes the request's digit count, first number and increment to the settings file;
    // raises when it cannot.
    void (*SaveOptions)(const settings::RunRequest& request) = nullptr;
};

// Creates the window on the first call, or the first after it was closed, filled from the
// request (a window opened for a mode offers only that mode's button), and shows it without an
// owner and without waiting; later calls show the existing window again as it stands. The
// commands are those of the latest call. Raises when the system refuses to create the window.
void ShowMainWindow(const settings::RunRequest& request, const MainWindowCommands& commands);

// Why the window is shown, said in its guidance line in red, with the focus in the field to
// change: the path that the command line named cannot be used (the reason the path check
// gives), or a line number needs more digits than the digit count (after its message box).
enum class WindowReason { UnusablePath, TooManyDigits };
// Nothing when the window is not open.
void ShowReason(WindowReason reason);

bool IsMainWindowOpen();
// The open window, shown or hidden, or none: the owner of every message box.
HWND MainWindowHandle();
void CloseMainWindow();
// The dialog keys (Tab, Esc, Enter on a button): true when the message was the window's and
// is used up. Every message loop of the thread calls it before dispatching.
bool TakeDialogMessage(MSG& message);

// Shows an error in a modal box titled "警告" owned by the window; nothing for
// Number 0.
void ReportError(const base::ErrorRecord& record);

}  // namespace ui
