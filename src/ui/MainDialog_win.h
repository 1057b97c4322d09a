#pragma once
// The main window as a modeless dialog, built in memory from the layout table. Windows' dialog
// manager gives the tab order, the default button, Esc, the focus when the window is
// activated again and the fields' names for screen readers; what it does not do is here:
// Enter moving on once a field's value is usable, the guidance line, a paste taking the first
// line, a click leaving the caret where it fell and the digit-only fields.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ErrorRecord.h"
#include "base/SkipOnError.h"
#include "settings/RunRequest.h"
#include "ui/FieldMessages.h"
#include "ui/MainWindow_win.h"

namespace ui {

// Runs a handler at the edge of the dialog procedure: an error it raises is reported in the
// error box instead of crossing into the system, and the window goes on.
template <typename Handler>
void AtHandlerEdge(Handler&& handler) noexcept {
    base::ErrorRecord failure;
    try {
        handler();
        return;
    } catch (...) {
        failure = base::RecordOfCurrentException();
    }
    base::SkipOnError([&] { ReportError(failure); });
}

class MainDialog {
   public:
    MainDialog() = default;
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Creates the window hidden, filled from the request; false when the system refuses.
    bool Create(const settings::RunRequest& request);
    void SetCommands(const MainWindowCommands& commands) { commands_ = commands; }
    HWND Handle() const { return hwnd_; }
    bool IsOpen() const { return hwnd_ != nullptr; }
    HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
    HWND ToolTips() const { return toolTips_; }
    int Dpi() const { return dpi_; }
    uint32_t GuidanceColor() const { return guidanceColor_; }
    void Show();
    void Hide() { ShowWindow(hwnd_, SW_HIDE); }
    void Destroy() { DestroyWindow(hwnd_); }
    void ShowReason(WindowReason reason);
    // The edit boxes' own keys, characters, pastes and clicks (EditBoxes_win.cpp).
    LRESULT EditMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

   private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnCommand(int id, int code);
    void OnControlFocus(HWND control);
    INT_PTR OnCtlColorStatic(HDC dc, HWND label);
    void OnDropFiles(HDROP drop);
    void OnNcDestroy();
    void CreateControls();
    void CreateToolTips();
    void CenterOverForeground();
    void FillFields();

    // The commands and the guidance line (MainDialogCommands_win.cpp).
    void RunCommand(int button);
    bool CheckTargetPath();
    bool ValidateInputs();
    void StoreInputs();
    std::string FieldText(int id) const;
    void Complain(int field, FieldProblem problem, std::string_view boundText);
    void ComplainComposed(int field, std::string_view before, std::string_view ending);
    void DiscardPendingInput();
    void SetGuidance(std::string_view text, uint32_t color);
    // The guidance of the focused control; a control without a tooltip empties the line.
    void ShowGuide();
    // A message in red on the field's tooltip.
    void SayInRed(int field, std::string_view before, std::string_view ending);
    bool OnEnter(HWND box);
    bool OnCharacter(HWND box, wchar_t character);

    HWND hwnd_ = nullptr;
    HWND toolTips_ = nullptr;
    HWND lastFocus_ = nullptr;
    HFONT boxFont_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    uint32_t guidanceColor_ = 0;
    bool clicking_ = false;  // a pointer button is going down on a box
    // A click that waited in the queue while a run's box was up must not start a second
    // command inside the first.
    bool commandRunning_ = false;
    // The run as the fields and the buttons have made it so far.
    settings::RunRequest request_;
    MainWindowCommands commands_;
};

// The subclass procedure of the dialog's edit boxes; its data is the dialog.
LRESULT CALLBACK EditBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR dialog);
// The program's dialog, or none before the first ShowMainWindow.
MainDialog* TheMainDialog();
// A Shift JIS font of the face at the size in hundredths of a point for the screen's dots per
// inch. A face the system lacks is replaced by the closest font of the character set.
HFONT CreateWindowFont(std::string_view face, int centiPoints, bool bold, int dpi);
// The default system beep. A listener, when set, hears each one (tests cannot hear Wine).
void SystemBeep();
void SetBeepListener(void (*listener)());

}  // namespace ui
