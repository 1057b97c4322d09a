#include "window/MainForm_win.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "app/IconResource.h"
#include "base/ErrorRecord.h"
#include "files/FileErrors.h"
#include "base/FixedPoint.h"
#include "settings/OptionValues.h"
#include "core/Options.h"
#include "settings/RunSettings.h"
#include "base/SkipOnError.h"
#include "core/mainProc.h"
#include "platform/ToolApi_win.h"
#include "helpers/ToolApiText_win.h"
#include "helpers/subBase.h"
#include "platform/FileSystem_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "window/FieldChecks.h"
#include "window/Placement.h"

namespace {

constexpr wchar_t kClassName[] = L"ZorvekMainForm";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed single, close box only
constexpr DWORD kFormExStyle = 0;
constexpr int kFirstControlId = 100;
constexpr int32_t kDefaultFontCentiPoints = 900;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyDelete = 46;

// No error crosses the window procedure: one raised by a handler is reported in the
// unexpected-error box and the window goes on.
template <typename Handler>
void AtHandlerEdge(Handler&& handler) noexcept {
    ErrorRecord failure;
    try {
        handler();
        return;
    } catch (...) {
        failure = RecordOfCurrentException();
    }
    SkipOnError([&] { subBase::ReportError(failure); });
}

std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

int16_t ShiftState() {
    int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    return shift;
}

int16_t MouseButton(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            return 1;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
            return 2;
        default:
            return 4;
    }
}

bool IsMouseDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool IsMouseUp(UINT message) { return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP; }

int ScreenDpi(int index) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, index) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HICON AppIcon(int size) {
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size,
                                              size, LR_DEFAULTCOLOR | LR_SHARED));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

bool RegisterFormClass(WNDPROC windowProc) {
    static const bool registered = [windowProc] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = AppIcon(GetSystemMetrics(SM_CXICON));
        windowClass.hIconSm = AppIcon(GetSystemMetrics(SM_CXSMICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

MainForm* mainForm = nullptr;

}  // namespace

MainForm* TheMainForm() { return mainForm; }

void ShowMainForm() {
    if (mainForm == nullptr) mainForm = new MainForm;  // lives as long as the process
    if (!mainForm->IsLoaded() && !mainForm->Load()) {
        // Only a system out of window resources refuses a window.
        throw RaisedError({kErrOutOfMemory, kAppName,
                           "ウィンドウを開けません。ほかのプログラムを終了してから、もう一度実行してください。", {}, 0});
    }
    mainForm->Show();
}

MainForm::~MainForm() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

bool MainForm::Load() {
    if (hwnd_ != nullptr) return true;
    INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    WindowLibraries::InitCommonControlsEx(&common);
    if (!RegisterFormClass(WindowProc)) return false;

    twipsPerPixelX_ = TwipsPerPixel(ScreenDpi(LOGPIXELSX));
    twipsPerPixelY_ = TwipsPerPixel(ScreenDpi(LOGPIXELSY));
    RECT outer{0, 0, PixelsX(kMainFormClientWidth), PixelsY(kMainFormClientHeight)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const std::wstring title = Utf8ToWide(kMainFormTitle);
    const HWND window = CreateWindowExW(kFormExStyle, kClassName, title.c_str(), kFormStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) return false;
    AddLoadedForm(this);
    CreateControls();
    CreateToolTips();
    // A file dropped from Explorer onto the window or the path box names the file.
    WindowLibraries::DragAcceptFiles(hwnd_, TRUE);
    if (const FormControl* box = Control("txtFile")) WindowLibraries::DragAcceptFiles(box->hWnd, TRUE);
    AtHandlerEdge([this] { Form_Initialize(); });
    return hwnd_ != nullptr;
}

int MainForm::PixelsX(int32_t twips) const { return TwipsToPixels(twips, twipsPerPixelX_); }
int MainForm::PixelsY(int32_t twips) const { return TwipsToPixels(twips, twipsPerPixelY_); }

void MainForm::CreateControls() {
    const int dpiY = ScreenDpi(LOGPIXELSY);
    boxFont_ = CreateFormFont(kBoxFontFace, kBoxFontCentiPoints, true, kShiftJisCharset, dpiY);
    defaultFont_ = CreateFormFont(kBoxFontFace, kDefaultFontCentiPoints, false, kShiftJisCharset, dpiY);
    controls_.clear();
    int id = kFirstControlId;
    for (const ControlLayout& row : MainFormLayout()) {
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        FormControl control;
        control.Name = row.Name;
        control.Index = row.Index;
        control.Kind = row.Kind;
        control.ToolTipText = row.ToolTipText;
        control.MaxLength = row.MaxLength;
        switch (row.Kind) {
            case ControlKind::TextBox:
                windowClass = L"EDIT";
                // Multi-line, so that the text can be inset (EM_SETRECT); kept to one line.
                style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL;
                style |= row.Alignment == TextAlign::Right ? ES_RIGHT : ES_LEFT;
                if (row.HorizontalScrollBar) style |= WS_HSCROLL;
                exStyle |= WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CommandButton:
                windowClass = L"BUTTON";
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case ControlKind::Label:
                // SS_NOTIFY lets the tooltip see the pointer over the label.
                style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY;
                break;
        }
        if (row.Name == "Label1") {
            exStyle |= WS_EX_STATICEDGE;
            control.BackColor = kColorInfoBack;
        } else if (row.Name == "lblTip") {
            // Painted after the panel it lies on, with no background of its own.
            exStyle |= WS_EX_TRANSPARENT;
            control.Transparent = true;
        }
        const std::wstring caption = Utf8ToWide(row.Caption);
        control.hWnd =
            CreateWindowExW(exStyle, windowClass, caption.c_str(), style, PixelsX(row.Left), PixelsY(row.Top),
                            PixelsX(row.Width), PixelsY(row.Height), hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), GetModuleHandleW(nullptr), nullptr);
        if (control.hWnd == nullptr) continue;
        const HFONT font = row.Font == ControlFont::Box ? boxFont_ : defaultFont_;
        if (font != nullptr) SendMessageW(control.hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (row.Kind == ControlKind::TextBox) {
            if (row.MaxLength > 0) SendMessageW(control.hWnd, EM_SETLIMITTEXT, static_cast<WPARAM>(row.MaxLength), 0);
            // A box without an input method context takes no composed text at all.
            if (row.Ime == ImeMode::Disable) WindowLibraries::ImmAssociateContext(control.hWnd, nullptr);
        }
        WindowLibraries::SetWindowSubclass(control.hWnd, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
        controls_.push_back(std::move(control));
    }
    // Child windows stack in creation order, the first on top: put the guidance line in
    // front of the panel it lies on.
    const FormControl* panel = Control("Label1");
    const FormControl* tip = Control("lblTip");
    if (panel != nullptr && tip != nullptr) {
        const HWND abovePanel = GetWindow(panel->hWnd, GW_HWNDPREV);
        SetWindowPos(tip->hWnd, abovePanel != nullptr ? abovePanel : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void MainForm::CreateToolTips() {
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (toolTips_ == nullptr) return;
    for (const FormControl& control : controls_) {
        if (control.ToolTipText.empty()) continue;
        std::wstring text = Utf8ToWide(control.ToolTipText);
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the tooltip control
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(control.hWnd);
        tool.lpszText = text.data();
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainForm::Show() {
    if (hwnd_ == nullptr) return;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
}

void MainForm::Hide() {
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

void MainForm::Unload() {
    if (unloading_ || hwnd_ == nullptr) return;
    unloading_ = true;
    int16_t cancel = 0;
    AtHandlerEdge([&] { Form_Unload(cancel); });  // Cancel is not honoured: unloading always goes on
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    RemoveLoadedForm(this);
    unloading_ = false;
}

// ---- Handlers ----

void MainForm::Form_Initialize() {
    for (const char* name : {"txtLen", "txtStart", "txtPitch"}) {
        if (const FormControl* box = Control(name)) ToolApiText::SetNumberOnly(box->hWnd);
    }
    ToolApiText::SetFormTextMargins(*this);
    CenterOverForeground();
    const std::string separator = UserNumberFormatUtf8().DecimalSeparator;
    if (FormControl* box = Control("txtFile")) SetControlText(*box, mainProc::TargetFile);
    if (FormControl* box = Control("txtLen")) SetControlText(*box, std::to_string(mainProc::NumLen));
    if (FormControl* box = Control("txtStart")) SetControlText(*box, FixedPointText(mainProc::NumStart, separator));
    if (FormControl* box = Control("txtPitch")) SetControlText(*box, FixedPointText(mainProc::NumPitch, separator));
    // A window opened for a mode offers only that mode's button.
    const FormControl* disabled = nullptr;
    if (mainProc::RunMode == "S") {
        disabled = Control("cmdFunc", 1);
    } else if (mainProc::RunMode == "D") {
        disabled = Control("cmdFunc", 0);
    }
    if (disabled != nullptr) EnableWindow(disabled->hWnd, FALSE);
}

// The client size is centred while the outer edges are set, so the window sits lower and
// further right than exact centring by half its title bar and frame.
void MainForm::CenterOverForeground() {
    const HWND front = GetForegroundWindow();
    if (front == hwnd_) return;
    if (front == FindWindowA(nullptr, "Program Manager")) return;
    if (front == FindWindowA("Shell_TrayWnd", nullptr)) return;
    // No window in front, or a minimised one (parked far off the screen): keep the default
    // position rather than centre on nothing.
    if (front == nullptr || IsIconic(front)) return;
    RECT frontRect;
    if (!GetWindowRect(front, &frontRect)) return;
    RECT first;
    GetWindowRect(hwnd_, &first);
    RECT client;
    GetClientRect(hwnd_, &client);
    const OuterEdgesTwips edges = CentredOver({frontRect.left, frontRect.top, frontRect.right, frontRect.bottom},
                                              client.right, client.bottom, twipsPerPixelX_, twipsPerPixelY_);
    SetOuterTopTwips(edges.Top);
    SetOuterLeftTwips(edges.Left);
    // Partly off the screen is accepted; wholly off every screen would leave the user no
    // window at all, so it goes back to where the system put it.
    RECT placed;
    GetWindowRect(hwnd_, &placed);
    if (MonitorFromRect(&placed, MONITOR_DEFAULTTONULL) == nullptr) {
        SetWindowPos(hwnd_, nullptr, first.left, first.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainForm::SetOuterTopTwips(float twips) {
    RECT now;
    GetWindowRect(hwnd_, &now);
    SetWindowPos(hwnd_, nullptr, now.left, TwipsToPixels(twips, twipsPerPixelY_), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainForm::SetOuterLeftTwips(float twips) {
    RECT now;
    GetWindowRect(hwnd_, &now);
    SetWindowPos(hwnd_, nullptr, TwipsToPixels(twips, twipsPerPixelX_), now.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainForm::Form_Unload(int16_t& /*Cancel*/) { subBase::UnloadAllForms(); }

// Key preview: sees every key-down (virtual-key code) before the focused control. The key
// code is left as it is, so the key always goes on to the control.
void MainForm::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    FormControl* active = ActiveControl();
    if (active == nullptr) return;
    if (KeyCode == kKeyDelete) {
        // Shift+Delete without a selection already takes the character before the caret;
        // stepping back first would make it take the one before that.
        if (active->Kind == ControlKind::TextBox && (Shift & 1) == 0) StepBeforeLastCharacter(*active);
        return;
    }
    if (KeyCode != kKeyEnter) return;
    if (active->Kind == ControlKind::TextBox) TrimText(*active);
    const std::string name = active->Name;
    if (name == "txtFile") {
        if (CheckTargetPath()) ToolApi::PressTab();
        return;
    }
    if (!IsNumberField(name)) return;
    const EnterOutcome outcome = NumberFieldEnter(name, ControlText(*active), UserNumberFormatUtf8());
    if (outcome.Action == EnterAction::Complain) {
        subBase::ShowFieldError(outcome.Code, outcome.BoundText);
    } else if (outcome.Action == EnterAction::MoveOn) {
        ToolApi::PressTab();
    }
}

// Key preview: sees every typed character (the UTF-16 unit of WM_CHAR) before the focused
// control; a KeyAscii set to 0 swallows it. Tab and Enter never reach a box, so the
// multi-line boxes keep one line; nor does the line feed of Ctrl+Enter, which they would
// take as a line break too.
void MainForm::Form_KeyPress(int16_t& KeyAscii) {
    if (KeyAscii == 9 || KeyAscii == 13 || KeyAscii == 10) KeyAscii = 0;
}

// The window itself has the focus only when no control holds it. Moving the focus here
// is what the Tab of PressTab would do, without a key that could reach another program
// should this window not be in front.
void MainForm::Form_GotFocus() {
    DoEvents();
    if (IsLoaded() && ActiveControl() == nullptr) MoveFocusInTabOrder(true);
}

void MainForm::cmdFunc_Click(int16_t Index) {
    if (Index < 0 || Index > 3) return;
    if (Index == 3) {
        Unload();
        return;
    }
    // The messages of the checks and the boxes of a run let waiting input through; a click
    // that waited there must not start a second command inside the first.
    if (commandRunning_) return;
    commandRunning_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{commandRunning_};

    if (Index == 2) {
        if (!ValidateInputs()) return;
        StoreInputs();
        mainProc::SaveOptions();
        return;
    }
    if (!CheckTargetPath()) return;
    mainProc::RunMode = std::string(Index == 0 ? "S" : "D");
    if (!ValidateInputs()) return;
    StoreInputs();
    Hide();
    mainProc::RunConversion();
    // Back after the digit-count message or an error: what was clicked or typed while the
    // window was hidden was meant for no window of ours.
    DiscardPendingInput();
}

// Works on the text as it stands: a path typed with blanks around it is not found.
bool MainForm::CheckTargetPath() {
    const FormControl* box = Control("txtFile");
    if (box == nullptr) return false;
    const std::string path = ControlText(*box);
    if (path.empty()) {
        Complain(*box, kCodeEmpty, kNoBound);
        return false;
    }
    if (!OrdinaryFileExists(path)) {
        Complain(*box, kCodeNotFound, kNoBound);
        return false;
    }
    uint32_t attributes = 0;
    try {
        attributes = PathAttributes(path);
    } catch (const RaisedError&) {
        // The search matched, yet the path names no single thing: a wildcard, or the file
        // went away in between.
        if (HasWildcard(path)) {
            ComplainComposed(*box, kWildcardAfter);
        } else {
            Complain(*box, kCodeNotFound, kNoBound);
        }
        return false;
    }
    if (attributes & kAttrReadOnly) {
        ComplainComposed(*box, kReadOnlyAfter);
        return false;
    }
    if (attributes & kAttrFolder) {
        ComplainComposed(*box, kFolderAfter);
        return false;
    }
    return true;
}

bool MainForm::ValidateInputs() {
    for (const char* name : {"txtFile", "txtLen", "txtStart", "txtPitch"}) {
        if (FormControl* box = Control(name)) TrimText(*box);
    }
    const auto text = [this](const char* name) {
        const FormControl* box = Control(name);
        return box != nullptr ? ControlText(*box) : std::string();
    };
    const std::string len = text("txtLen"), start = text("txtStart"), pitch = text("txtPitch");
    const auto complaint = NumberFieldsComplaint({len, start, pitch}, UserNumberFormatUtf8());
    if (!complaint) return true;
    if (const FormControl* field = Control(complaint->Field)) Complain(*field, complaint->Code, complaint->BoundText);
    return false;
}

void MainForm::StoreInputs() {
    const NumberFormat format = UserNumberFormatUtf8();
    if (const FormControl* box = Control("txtFile")) mainProc::TargetFile = ControlText(*box);
    if (const FormControl* box = Control("txtLen")) mainProc::NumLen = Int16FromText(ControlText(*box), format);
    if (const FormControl* box = Control("txtStart")) {
        mainProc::NumStart = FixedPointFromText(ControlText(*box), format);
    }
    if (const FormControl* box = Control("txtPitch")) {
        mainProc::NumPitch = FixedPointFromText(ControlText(*box), format);
    }
}

void MainForm::Complain(const FormControl& field, int32_t code, std::string_view boundText) {
    SetFocus(field.hWnd);
    subBase::ShowFieldError(code, boundText);
}

void MainForm::ComplainComposed(const FormControl& field, std::string_view ending) {
    Complain(field, kCodeComposed, kNoBound);
    // The guidance line is that of the active window, as ShowFieldError wrote it.
    FormWindow* active = ActiveForm();
    FormControl* tip = active != nullptr ? active->Control("lblTip") : nullptr;
    if (tip == nullptr) return;
    std::string line(kComposedBefore);
    line += ControlText(*tip);
    line += ending;
    SetControlText(*tip, line);
}

void MainForm::cmdFunc_GotFocus(int16_t /*Index*/) { subBase::ShowGuide(); }

void MainForm::txtFile_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtLen_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtStart_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtPitch_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}

// A click into a box leaves the caret where it fell: the focus handler that the click
// causes finds the flag set and selects nothing.
void MainForm::txtFile_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtLen_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtStart_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtPitch_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtFile_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtLen_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtStart_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtPitch_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }

// ---- Focus, keys and mouse of the controls ----

namespace {

struct TextBoxHandlers {
    std::string_view name;
    void (MainForm::*gotFocus)();
    void (MainForm::*mouseDown)(int16_t, int16_t, float, float);
    void (MainForm::*mouseUp)(int16_t, int16_t, float, float);
};

constexpr TextBoxHandlers kTextBoxHandlers[] = {
    {"txtFile", &MainForm::txtFile_GotFocus, &MainForm::txtFile_MouseDown, &MainForm::txtFile_MouseUp},
    {"txtLen", &MainForm::txtLen_GotFocus, &MainForm::txtLen_MouseDown, &MainForm::txtLen_MouseUp},
    {"txtStart", &MainForm::txtStart_GotFocus, &MainForm::txtStart_MouseDown, &MainForm::txtStart_MouseUp},
    {"txtPitch", &MainForm::txtPitch_GotFocus, &MainForm::txtPitch_MouseDown, &MainForm::txtPitch_MouseUp},
};

const TextBoxHandlers* HandlersOf(const FormControl& control) {
    for (const TextBoxHandlers& handlers : kTextBoxHandlers) {
        if (handlers.name == control.Name) return &handlers;
    }
    return nullptr;
}

}  // namespace

void MainForm::MoveFocusInTabOrder(bool forward) {
    if (hwnd_ == nullptr || controls_.empty()) return;
    const auto count = static_cast<int>(controls_.size());
    int current = forward ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (controls_[static_cast<size_t>(i)].hWnd == GetFocus()) current = i;
    }
    for (int step = 1; step <= count; ++step) {
        const int i = ((current + (forward ? step : -step)) % count + count) % count;
        const FormControl& candidate = controls_[static_cast<size_t>(i)];
        if (candidate.Kind == ControlKind::Label || candidate.hWnd == nullptr) continue;
        if (!IsWindowEnabled(candidate.hWnd) || !IsWindowVisible(candidate.hWnd)) continue;
        // Keyboard use shows the focus rectangle from now on, as in a dialog.
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        SetFocus(candidate.hWnd);
        return;
    }
}

bool MainForm::PreviewKeyDown(WPARAM key, LPARAM keyData) {
    auto keyCode = static_cast<int16_t>(key);
    const int16_t shift = ShiftState();
    AtHandlerEdge([&] { Form_KeyDown(keyCode, shift); });
    if (!IsLoaded() || keyCode == 0) return true;
    if (keyCode == VK_TAB && (shift & (2 | 4)) == 0) {
        MoveFocusInTabOrder((shift & 1) == 0);
        return true;
    }
    // Esc clicks the cancel button from anywhere in the window.
    if (keyCode == VK_ESCAPE) {
        if (const FormControl* cancel = Control("cmdFunc", 3)) ClickButton(*cancel);
        return true;
    }
    FormControl* active = ActiveControl();
    if (active == nullptr) return false;
    // Enter on a button clicks it, as in a dialog; a key held down does not click again.
    if (keyCode == VK_RETURN && active->Kind == ControlKind::CommandButton) {
        const bool repeated = (keyData & (LPARAM{1} << 30)) != 0;
        if (!repeated) ClickButton(*active);
        return true;
    }
    // Shift+Insert pastes through WM_PASTE, as Ctrl+V and the context menu do, so that
    // every way of pasting keeps a box to one line.
    if (keyCode == VK_INSERT && (shift & 1) != 0 && (shift & 4) == 0 && active->Kind == ControlKind::TextBox) {
        SendMessageW(active->hWnd, WM_PASTE, 0, 0);
        return true;
    }
    return false;
}

void MainForm::ClickButton(const FormControl& button) {
    if (button.hWnd == nullptr || !IsWindowEnabled(button.hWnd) || !IsWindowVisible(button.hWnd)) return;
    const int16_t index = button.Index;
    AtHandlerEdge([&] { cmdFunc_Click(index); });
}

void MainForm::TrimText(FormControl& box) {
    const std::string text = ControlText(box);
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() != text.size()) SetControlText(box, trimmed);
}

// With the caret after the last character and nothing selected, the caret steps back over
// that character, so that the Delete that follows removes it.
void MainForm::StepBeforeLastCharacter(const FormControl& box) {
    DWORD from = 0, to = 0;
    SendMessageW(box.hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    const std::wstring text = WindowTextOf(box.hWnd);
    if (from != to || from == 0 || from != text.size()) return;
    // A character outside the basic plane is two units, which not every edit control
    // deletes together: it is selected instead, and the Delete takes the selection.
    if (from >= 2 && IS_LOW_SURROGATE(text[from - 1]) && IS_HIGH_SURROGATE(text[from - 2])) {
        SendMessageW(box.hWnd, EM_SETSEL, from - 2, from);
        return;
    }
    SendMessageW(box.hWnd, EM_SETSEL, from - 1, from - 1);
}

// Pastes the clipboard's text up to its first line break, as a one-line box does: a path
// copied with its line end from an editor is then the path alone.
void MainForm::PasteFirstLine(const FormControl& box) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(box.hWnd)) return;
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t limit = GlobalSize(data) / sizeof(wchar_t);
            text.assign(chars, std::find(chars, chars + limit, L'\0'));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    text.erase(std::min(text.find_first_of(L"\r\n"), text.size()));
    // Replacing the selection keeps the box's length limit and lets the paste be undone.
    SendMessageW(box.hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The first of the dropped files goes into the path box whole, even beyond the length a
// user can type there: a cut path would name another file. The box is then as if the user
// had typed the path: focused, the caret after it, its guidance shown.
void MainForm::TakeDroppedFile(HDROP drop) {
    std::wstring path;
    if (const UINT length = WindowLibraries::DragQueryFileW(drop, 0, nullptr, 0); length > 0) {
        path.resize(length + 1);
        path.resize(WindowLibraries::DragQueryFileW(drop, 0, path.data(), length + 1));
    }
    WindowLibraries::DragFinish(drop);
    FormControl* box = Control("txtFile");
    if (path.empty() || box == nullptr) return;
    SetControlText(*box, WideToUtf8(path));
    // A drop does not activate the window it lands on; the guidance line is the active window's.
    SetForegroundWindow(hwnd_);
    SetFocus(box->hWnd);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(box->hWnd));
    SendMessageW(box->hWnd, EM_SETSEL, end, static_cast<LPARAM>(end));
    subBase::ShowGuide();
}

void MainForm::DiscardPendingInput() {
    if (hwnd_ == nullptr) return;
    MSG message;
    while (PeekMessageW(&message, hwnd_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, hwnd_, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

bool MainForm::PreviewChar(WPARAM& character) {
    auto keyAscii = static_cast<int16_t>(character);
    AtHandlerEdge([&] { Form_KeyPress(keyAscii); });
    if (!IsLoaded() || keyAscii == 0) return true;
    // Tab moves the focus; its character never reaches a box.
    if (keyAscii == 9) return true;
    character = static_cast<uint16_t>(keyAscii);
    return false;
}

void MainForm::ControlGotFocus(FormControl& control) {
    lastFocus_ = control.hWnd;
    if (control.Kind == ControlKind::TextBox) {
        for (const ControlLayout& row : MainFormLayout()) {
            if (row.Name != control.Name || row.Ime != ImeMode::Off) continue;
            if (HIMC context = WindowLibraries::ImmGetContext(control.hWnd)) {
                WindowLibraries::ImmSetOpenStatus(context, FALSE);
                WindowLibraries::ImmReleaseContext(control.hWnd, context);
            }
        }
        if (const TextBoxHandlers* handlers = HandlersOf(control)) {
            AtHandlerEdge([&] { (this->*handlers->gotFocus)(); });
        }
    } else if (control.Kind == ControlKind::CommandButton) {
        const int16_t index = control.Index;
        AtHandlerEdge([&] { cmdFunc_GotFocus(index); });
    }
}

void MainForm::ControlMouse(FormControl& control, UINT message, WPARAM wParam, LPARAM lParam) {
    const TextBoxHandlers* handlers = HandlersOf(control);
    if (handlers == nullptr) return;
    const int16_t button = MouseButton(message);
    int16_t shift = 0;
    if (wParam & MK_SHIFT) shift |= 1;
    if (wParam & MK_CONTROL) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)) * twipsPerPixelX_);
    const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)) * twipsPerPixelY_);
    const auto handler = IsMouseDown(message) ? handlers->mouseDown : handlers->mouseUp;
    AtHandlerEdge([&] { (this->*handler)(button, shift, x, y); });
}

void MainForm::RestoreFocus() {
    if (lastFocus_ != nullptr && ControlOf(lastFocus_) != nullptr && IsWindowEnabled(lastFocus_) &&
        IsWindowVisible(lastFocus_)) {
        SetFocus(lastFocus_);
        return;
    }
    // Else the first control in tab order that can take the focus, unless one has it.
    if (ActiveControl() == nullptr) MoveFocusInTabOrder(true);
}

LRESULT CALLBACK MainForm::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
    auto* form = reinterpret_cast<MainForm*>(self);
    FormControl* row = form->ControlOf(control);
    if (row != nullptr) {
        if (message == WM_KEYDOWN) {
            if (form->PreviewKeyDown(wParam, lParam)) return 0;
        } else if (message == WM_CHAR) {
            if (form->PreviewChar(wParam)) return 0;
        } else if (message == WM_DROPFILES) {
            AtHandlerEdge([&] { form->TakeDroppedFile(reinterpret_cast<HDROP>(wParam)); });
            return 0;
        } else if (message == WM_PASTE && row->Kind == ControlKind::TextBox) {
            form->PasteFirstLine(*row);
            return 0;
        } else if (IsMouseDown(message) || IsMouseUp(message)) {
            form->ControlMouse(*row, message, wParam, lParam);
        } else if (message == WM_SETFOCUS) {
            const LRESULT result = WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
            form->ControlGotFocus(*row);
            return result;
        } else if (message == WM_PAINT) {
            const LRESULT result = WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
            RepaintLabelsOver(*form, *row);
            return result;
        } else if (message == WM_NCDESTROY) {
            WindowLibraries::RemoveWindowSubclass(control, ControlProc, 0);
        }
    }
    // A handler may have unloaded the window and with it this control.
    if (!IsWindow(control)) return 0;
    return WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
}

// ---- The window procedure ----

LRESULT CALLBACK MainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT MainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd_;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (const FormControl* button = ControlOf(reinterpret_cast<HWND>(lParam));
                    button != nullptr && button->Kind == ControlKind::CommandButton) {
                    const int16_t index = button->Index;
                    AtHandlerEdge([&] { cmdFunc_Click(index); });
                }
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (ControlOf(GetFocus()) != nullptr) lastFocus_ = GetFocus();
            } else if (HIWORD(wParam) == 0) {
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS:
            AtHandlerEdge([this] { Form_GotFocus(); });
            return 0;
        case WM_KEYDOWN:
            PreviewKeyDown(wParam, lParam);
            return 0;
        case WM_CHAR:
            PreviewChar(wParam);
            return 0;
        case WM_DROPFILES:
            AtHandlerEdge([&] { TakeDroppedFile(reinterpret_cast<HDROP>(wParam)); });
            return 0;
        case WM_CLOSE:
            Unload();
            return 0;
        case WM_DESTROY:
            DestroyResources();
            return 0;
        case WM_NCDESTROY:
            hwnd_ = nullptr;
            toolTips_ = nullptr;
            lastFocus_ = nullptr;
            for (FormControl& control : controls_) control.hWnd = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (!unloading_) RemoveLoadedForm(this);
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT MainForm::ControlColor(HDC dc, HWND window) {
    const FormControl* label = ControlOf(window);
    if (label == nullptr || label->Kind != ControlKind::Label) {
        return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    }
    SetTextColor(dc, ToColorRef(label->ForeColor));
    if (label->Transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, ToColorRef(label->BackColor));
    return reinterpret_cast<LRESULT>(BrushFor(label->BackColor));
}

HBRUSH MainForm::BrushFor(uint32_t color) {
    if (color & 0x80000000u) return GetSysColorBrush(static_cast<int>(color & 0xFFu));
    const COLORREF rgb = ToColorRef(color);
    auto found = brushes_.find(rgb);
    if (found == brushes_.end()) found = brushes_.emplace(rgb, CreateSolidBrush(rgb)).first;
    return found->second;
}

void MainForm::DestroyResources() {
    for (auto& [color, brush] : brushes_) DeleteObject(brush);
    brushes_.clear();
    // The controls go before the window, so the fonts they use outlive them.
    for (FormControl& control : controls_) {
        if (control.hWnd != nullptr) DestroyWindow(control.hWnd);
    }
    if (boxFont_ != nullptr) DeleteObject(boxFont_);
    if (defaultFont_ != nullptr) DeleteObject(defaultFont_);
    boxFont_ = defaultFont_ = nullptr;
}
