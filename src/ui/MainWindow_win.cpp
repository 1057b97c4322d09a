// The window as the program sees it: the one dialog, made on first use.
#include "ui/MainDialog_win.h"

namespace ui {

namespace {
MainDialog* theDialog = nullptr;
void (*beepListener)() = nullptr;
}  // namespace

MainDialog* TheMainDialog() { return theDialog; }

void ShowMainWindow(const settings::RunRequest& request, const MainWindowCommands& commands) {
    if (theDialog == nullptr) theDialog = new MainDialog;  // lives as long as the process
    theDialog->SetCommands(commands);
    if (!theDialog->IsLoaded() && !theDialog->Create(request)) {
        // Only a system out of window resources refuses a window.
        throw base::RaisedError({base::kErrOutOfMemory, base::kAppName,
                                 "ウィンドウを開けません。ほかのプログラムを終了してから、もう一度実行してください。"});
    }
    theDialog->Show();
}

void ShowReason(WindowReason reason) {
    if (theDialog != nullptr && theDialog->IsLoaded()) AtHandlerEdge([reason] { theDialog->ShowReason(reason); });
}

bool IsMainWindowOpen() { return theDialog != nullptr && theDialog->IsLoaded(); }

HWND MainWindowHandle() { return theDialog != nullptr ? theDialog->hWnd() : nullptr; }

void CloseMainWindow() {
    if (theDialog != nullptr) theDialog->Unload();
}

bool TakeDialogMessage(MSG& message) {
    const HWND dialog = MainWindowHandle();
    return dialog != nullptr && IsDialogMessageW(dialog, &message);
}

void SystemBeep() {
    MessageBeep(MB_OK);
    if (beepListener != nullptr) beepListener();
}

void SetBeepListener(void (*listener)()) { beepListener = listener; }

}  // namespace ui
