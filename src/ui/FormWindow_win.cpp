/*
 * Creates the form's top-level window and routes its messages to the form's handlers. Create
 * registers the window class, takes twips per pixel from the screen's dots per inch, sizes the
 * frame so the client area matches the spec, and builds fonts, controls and tooltips before OnLoad
 * runs. WindowProc finds the FormWindow through GWLP_USERDATA, which is set at WM_NCCREATE, and
 * passes each message to HandleMessage. Unload and WM_NCDESTROY keep the loaded-form list and the
 * stored handles in step with the window's life.
 */
#include "ui/FormWindow_win.h"

#include <string>

#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "ui/Placement.h"

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed single, close box only
constexpr DWORD kFormExStyle = 0;

// Reads a LOGPIXELS value of the screen; 96 is used when no screen DC is had or the value is zero
// or less.
int ScreenDpi(int index) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, index) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// With LR_SHARED the system owns the icon, so nothing here destroys it; a missing resource falls
// back to the stock application icon.
HICON FormIcon(int resource, int size) {
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON, size,
                                              size, LR_DEFAULTCOLOR | LR_SHARED));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

bool RegisterFormClass(const FormSpec& spec, WNDPROC windowProc) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = FormIcon(spec.IconResource, GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = FormIcon(spec.IconResource, GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is how Win32 names a system colour as a class brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = spec.ClassName;
    // A second Create with the same class name finds the class registered already; that counts as
    // success, and the first registration's icon and procedure stay.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

FormWindow::~FormWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

bool FormWindow::Create(const FormSpec& spec) {
    // A window that exists already makes Create do nothing and report success.
    if (hwnd_ != nullptr) return true;
    INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    WindowLibraries::InitCommonControlsEx(&common);
    if (!RegisterFormClass(spec, WindowProc)) return false;

    const int dpiY = ScreenDpi(LOGPIXELSY);
    // The ratios must be set before PixelsX and PixelsY below, which convert the spec's twips by
    // them.
    twipsPerPixelX_ = TwipsPerPixel(ScreenDpi(LOGPIXELSX));
    twipsPerPixelY_ = TwipsPerPixel(dpiY);
    RECT outer{0, 0, PixelsX(spec.ClientWidth), PixelsY(spec.ClientHeight)};
    // Grows the rectangle by the caption and border of kFormStyle, so the client area, not the
    // outer frame, gets the spec's size.
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const std::wstring title = Utf8ToWide(spec.Title);
    // `this` goes in as the creation parameter; WindowProc takes it at WM_NCCREATE, so hwnd_ is
    // set before CreateWindowExW returns.
    const HWND window = CreateWindowExW(kFormExStyle, spec.ClassName, title.c_str(), kFormStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) return false;
    // Added only once the window exists, so a failed Create leaves the list untouched.
    AddLoadedForm(this);
    boxFont_ = CreateFormFont(spec.FontFace, spec.BoxFontCentiPoints, spec.BoxFontBold, spec.Charset, dpiY);
    defaultFont_ = CreateFormFont(spec.FontFace, spec.DefaultFontCentiPoints, false, spec.Charset, dpiY);
    // The controls come after the fonts, which they are given.
    CreateControls(spec.Layout);
    CreateToolTips();
    // A file dropped from Explorer onto the window or the box that takes files names the file.
    if (fileBox_ != nullptr) {
        WindowLibraries::DragAcceptFiles(hwnd_, TRUE);
        WindowLibraries::DragAcceptFiles(fileBox_->hWnd, TRUE);
    }
    AtHandlerEdge([this] { OnLoad(); });
    // OnLoad may unload the window; WM_NCDESTROY then cleared hwnd_ and Create reports false.
    return hwnd_ != nullptr;
}

int FormWindow::PixelsX(int32_t twips) const { return TwipsToPixels(twips, twipsPerPixelX_); }
int FormWindow::PixelsY(int32_t twips) const { return TwipsToPixels(twips, twipsPerPixelY_); }

FormControl* FormWindow::Control(std::string_view name, int16_t index) {
    for (FormControl& control : controls_) {
        // Both name and Index must match: a control outside an array has Index -1, the default, so
        // a member of an array needs its index.
        if (control.Name == name && control.Index == index) return &control;
    }
    return nullptr;
}

FormControl* FormWindow::ControlOf(HWND window) {
    // After WM_NCDESTROY every control's hWnd is null; without this test, asking with no focus (a
    // null handle) would match the first of them.
    if (window == nullptr) return nullptr;
    for (FormControl& control : controls_) {
        if (control.hWnd == window) return &control;
    }
    return nullptr;
}

FormControl* FormWindow::ActiveControl() { return ControlOf(GetFocus()); }

FormControl* FormWindow::GuidanceLine() {
    // A guidance line whose window is gone counts as none.
    return guidanceLine_ != nullptr && guidanceLine_->hWnd ? guidanceLine_ : nullptr;
}

void FormWindow::Show() {
    if (hwnd_ == nullptr) return;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Shown again after a box that it owned while hidden: it was active already, so no
    // activation brings the focus back, and the keyboard would have no home.
    if (GetActiveWindow() == hwnd_ && ActiveControl() == nullptr) RestoreFocus();
}

void FormWindow::Hide() {
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

void FormWindow::Unload() {
    // unloading_ stops a nested call, such as WM_CLOSE reaching Unload again from inside OnUnload
    // or DestroyWindow.
    if (unloading_ || hwnd_ == nullptr) return;
    unloading_ = true;
    AtHandlerEdge([this] { OnUnload(); });
    // OnUnload may have destroyed the window already, so hwnd_ is tested again.
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    // WM_NCDESTROY skips its own removal while unloading_ is set, so the form leaves the list
    // once.
    RemoveLoadedForm(this);
    unloading_ = false;
}

void FormWindow::SetOuterTopTwips(float twips) {
    RECT now;
    GetWindowRect(hwnd_, &now);
    // Moves only the outer frame's top edge, in screen pixels, keeping its left edge and size.
    SetWindowPos(hwnd_, nullptr, now.left, TwipsToPixels(twips, twipsPerPixelY_), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SetOuterLeftTwips(float twips) {
    RECT now;
    GetWindowRect(hwnd_, &now);
    SetWindowPos(hwnd_, nullptr, TwipsToPixels(twips, twipsPerPixelX_), now.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_NCCREATE find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd_;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (const FormControl* button = ControlOf(reinterpret_cast<HWND>(lParam));
                    button != nullptr && button->Kind == ControlKind::CommandButton) {
                    AtHandlerEdge([&] { OnClick(*button); });
                }
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ACTIVATE:
            // Going inactive remembers the control that held the focus; activation while not
            // minimized (high word zero) gives the focus back.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (ControlOf(GetFocus()) != nullptr) lastFocus_ = GetFocus();
            } else if (HIWORD(wParam) == 0) {
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS:
            // Reaches the window itself only when no control took the focus.
            AtHandlerEdge([this] { OnFormFocus(); });
            return 0;
        case WM_KEYDOWN:
            // Keys the window gets directly pass through the same preview as those of its
            // controls; there is no control to hand them on to.
            PreviewKeyDown(wParam, lParam);
            return 0;
        case WM_CHAR:
            PreviewChar(wParam);
            return 0;
        case WM_DROPFILES:
            AtHandlerEdge([&] { TakeDroppedFile(reinterpret_cast<HDROP>(wParam)); });
            return 0;
        case WM_CLOSE:
            // The close box goes through Unload, so OnUnload runs.
            Unload();
            return 0;
        case WM_DESTROY:
            DestroyResources();
            return 0;
        case WM_NCDESTROY:
            // Clearing every handle makes IsLoaded false and keeps ControlOf, Show and the
            // destructor from touching windows already gone.
            hwnd_ = nullptr;
            toolTips_ = nullptr;
            lastFocus_ = nullptr;
            for (FormControl& control : controls_) control.hWnd = nullptr;
            // Any later message to this handle finds no form and goes to DefWindowProcW.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            // A window destroyed without Unload, as by the destructor, leaves the list here.
            if (!unloading_) RemoveLoadedForm(this);
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

FormWindow* ActiveForm() {
    const HWND active = GetActiveWindow();
    if (active == nullptr) return nullptr;
    for (LoadedForm* form : LoadedForms()) {
        // Loaded forms of other kinds fail the cast and are passed over.
        auto* window = dynamic_cast<FormWindow*>(form);
        if (window != nullptr && window->hWnd() == active) return window;
    }
    return nullptr;
}

// Boxes shown with this owner stay above it and keep it disabled until they close, so a
// click on the window cannot bury a box, nor Esc close the window under it.
HWND LoadedFormWindow() {
    for (LoadedForm* form : LoadedForms()) {
        auto* window = dynamic_cast<FormWindow*>(form);
        // The first form in the list with a live window, whether shown or hidden.
        if (window != nullptr && window->hWnd() != nullptr) return window->hWnd();
    }
    return nullptr;
}
