// The dialog itself: its procedure with one small handler per message, its look and where it
// opens; and the window as the program sees it (MainWindow_win.h): the one dialog, made on
// first use.
#include "ui/MainDialog_win.h"

#include <string>

#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "ui/FieldMessages.h"
#include "ui/IconResource.h"
#include "ui/MainDialogLayout_win.h"
#include "ui/Placement.h"

static_assert(ui::IDC_EXIT == IDCANCEL);
static_assert(ui::kGuideColor == (ui::kSystemColor | COLOR_WINDOWTEXT));
static_assert(ui::kMessageColor == RGB(255, 0, 0));

namespace ui {

namespace {

constexpr const wchar_t* kWindowClass = L"ZorvekMainWindow";

MainDialog* theDialog = nullptr;  // the program's one window, made on first use

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HICON ProgramIcon(int size) {
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size,
                                              size, LR_DEFAULTCOLOR | LR_SHARED));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

// A dialog of a class of its own: the window is found by it, and it carries the icon.
bool RegisterWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HFONT CreateWindowFont(std::string_view face, int centiPoints, bool bold, int dpi) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(centiPoints, dpi, 7200);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(font.lfFaceName, platform::Utf8ToWide(face).c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

bool MainDialog::Create(const settings::RunRequest& request) {
    if (hwnd_ != nullptr) return true;
    INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    platform::WindowLibraries::InitCommonControlsEx(&common);
    if (!RegisterWindowClass()) return false;
    request_ = request;
    const std::vector<WORD> dialogTemplate = MainDialogTemplate(kWindowClass);
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                               nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd_ != nullptr;
}

void MainDialog::Show() {
    if (hwnd_ == nullptr) return;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Shown again after a box that it owned while hidden: it was active already, so no
    // activation brings the focus back, and the keyboard would have no home.
    if (GetActiveWindow() == hwnd_ && !IsChild(hwnd_, GetFocus())) {
        const HWND target = lastFocus_ != nullptr && IsWindowEnabled(lastFocus_)
                                ? lastFocus_
                                : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
        if (target != nullptr) SetFocus(target);
    }
}

INT_PTR CALLBACK MainDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        reinterpret_cast<MainDialog*>(lParam)->hwnd_ = dialog;
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR MainDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            AtHandlerEdge([this] { OnInitDialog(); });
            // No focus yet: focusing a control of the hidden window would make it the active
            // window unseen, and it would then be shown with an inactive title bar. Show gives
            // the focus.
            return FALSE;
        case WM_COMMAND:
            AtHandlerEdge([&] { OnCommand(LOWORD(wParam), HIWORD(wParam)); });
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DROPFILES:
            AtHandlerEdge([&] { OnDropFiles(reinterpret_cast<HDROP>(wParam)); });
            return TRUE;
        case WM_NCDESTROY:
            OnNcDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}

void MainDialog::OnInitDialog() {
    dpi_ = ScreenDpi();
    guidanceColor_ = kGuideColor;
    RECT outer{0, 0, MulDiv(kClientWidth, dpi_, 96), MulDiv(kClientHeight, dpi_, 96)};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CreateControls();
    CreateToolTips();
    // A file dropped from Explorer onto the window or the path box names the file.
    platform::WindowLibraries::DragAcceptFiles(hwnd_, TRUE);
    platform::WindowLibraries::DragAcceptFiles(Control(IDC_PATH), TRUE);
    CenterOverForeground();
    FillFields();
}

// What the template cannot say: pixel places at the screen's dots per inch, the fonts, the
// boxes' limits, input method and text inset.
void MainDialog::CreateControls() {
    boxFont_ = CreateWindowFont(kFontFace, kBoxFontCentiPoints, true, dpi_);
    font_ = CreateWindowFont(kFontFace, kFontCentiPoints, false, dpi_);
    for (const ControlRow& row : MainLayout()) {
        const HWND control = Control(row.Id);
        SetWindowPos(control, nullptr, MulDiv(row.Left, dpi_, 96), MulDiv(row.Top, dpi_, 96),
                     MulDiv(row.Width, dpi_, 96), MulDiv(row.Height, dpi_, 96), SWP_NOZORDER | SWP_NOACTIVATE);
        const bool box = row.Class == ControlClass::Edit;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(box ? boxFont_ : font_), FALSE);
        if (!box) continue;
        SendMessageW(control, EM_SETLIMITTEXT, static_cast<WPARAM>(row.MaxLength), 0);
        // A number box has no input method context: it takes no composed text at all.
        if (row.Style & ES_NUMBER) platform::WindowLibraries::ImmAssociateContext(control, nullptr);
        RECT area{};  // the text one pixel in from the box's edges
        GetClientRect(control, &area);
        InflateRect(&area, -1, -1);
        SendMessageW(control, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
        platform::WindowLibraries::SetWindowSubclass(control, EditBoxProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // The guidance line lies in front of its panel, which comes before it in the tab order.
    SetWindowPos(Control(IDC_GUIDANCE), GetWindow(Control(IDC_PANEL), GW_HWNDPREV), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainDialog::CreateToolTips() {
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (toolTips_ == nullptr) return;
    for (const ControlRow& row : MainLayout()) {
        if (row.Tip.empty()) continue;
        std::wstring text = platform::Utf8ToWide(row.Tip);
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the tooltip control
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(Control(row.Id));
        tool.lpszText = text.data();
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The client area is centred while the outer edges are set, so the window sits lower and
// further right than exact centring by half its title bar and frame.
void MainDialog::CenterOverForeground() {
    const HWND front = GetForegroundWindow();
    if (front == hwnd_ || front == FindWindowA(nullptr, "Program Manager")) return;
    if (front == FindWindowA("Shell_TrayWnd", nullptr)) return;
    // No window in front, or a minimised one (parked far off the screen): keep the default
    // position rather than centre on nothing.
    RECT frontRect;
    if (front == nullptr || IsIconic(front) || !GetWindowRect(front, &frontRect)) return;
    RECT first, client;
    GetWindowRect(hwnd_, &first);
    GetClientRect(hwnd_, &client);
    const PixelPoint corner =
        CentredOver({frontRect.left, frontRect.top, frontRect.right, frontRect.bottom}, client.right, client.bottom);
    SetWindowPos(hwnd_, nullptr, corner.Left, corner.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Partly off the screen is accepted; wholly off every screen would leave the user no
    // window at all, so it goes back to where the system put it.
    RECT placed;
    GetWindowRect(hwnd_, &placed);
    if (MonitorFromRect(&placed, MONITOR_DEFAULTTONULL) == nullptr) {
        SetWindowPos(hwnd_, nullptr, first.left, first.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The labels keep the dialog's colours; the panel has the tooltip background, and the guidance
// line none, so that the panel shows through it.
INT_PTR MainDialog::OnCtlColorStatic(HDC dc, HWND label) {
    const int id = GetDlgCtrlID(label);
    if (id == IDC_PANEL) {
        SetBkColor(dc, GetSysColor(COLOR_INFOBK));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_INFOBK));
    }
    if (id != IDC_GUIDANCE) return FALSE;
    const uint32_t color = guidanceColor_;
    SetTextColor(dc, (color & kSystemColor) ? GetSysColor(static_cast<int>(color & 0xFF)) : color);
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

// The first of the dropped files goes into the path box whole, even beyond the length a user
// can type there: a cut path would name another file. The box is then as if the user had
// typed the path: focused, the caret after it, its guidance shown.
void MainDialog::OnDropFiles(HDROP drop) {
    std::wstring path;
    if (const UINT length = platform::WindowLibraries::DragQueryFileW(drop, 0, nullptr, 0); length > 0) {
        path.resize(length + 1);
        path.resize(platform::WindowLibraries::DragQueryFileW(drop, 0, path.data(), length + 1));
    }
    platform::WindowLibraries::DragFinish(drop);
    const HWND box = Control(IDC_PATH);
    if (path.empty()) return;
    SetWindowTextW(box, path.c_str());
    // A drop does not activate the window it lands on; the guidance line is the active window's.
    SetForegroundWindow(hwnd_);
    SetFocus(box);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(box));
    SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
    ShowGuide();
}

// The controls are gone by now, and with them the last users of the fonts.
void MainDialog::OnNcDestroy() {
    SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    DeleteObject(boxFont_);
    DeleteObject(font_);
    hwnd_ = toolTips_ = lastFocus_ = nullptr;
    boxFont_ = font_ = nullptr;
}

// The window as the program sees it.

MainDialog* TheMainDialog() { return theDialog; }

void ShowMainWindow(const settings::RunRequest& request, const MainWindowCommands& commands) {
    if (theDialog == nullptr) theDialog = new MainDialog;  // lives as long as the process
    theDialog->SetCommands(commands);
    if (!theDialog->IsOpen() && !theDialog->Create(request)) {
        // Only a system out of window resources refuses a window.
        throw base::RaisedError({base::kErrOutOfMemory, base::kAppName,
                                 "ウィンドウを開けません。ほかのプログラムを終了してから、もう一度実行してください。"});
    }
    theDialog->Show();
}

void ShowReason(WindowReason reason) {
    if (theDialog != nullptr && theDialog->IsOpen()) AtHandlerEdge([reason] { theDialog->ShowReason(reason); });
}

bool IsMainWindowOpen() { return theDialog != nullptr && theDialog->IsOpen(); }

HWND MainWindowHandle() { return theDialog != nullptr ? theDialog->Handle() : nullptr; }

void CloseMainWindow() {
    if (theDialog != nullptr) theDialog->Destroy();
}

bool TakeDialogMessage(MSG& message) {
    const HWND dialog = MainWindowHandle();
    return dialog != nullptr && IsDialogMessageW(dialog, &message);
}

}  // namespace ui
