/*
 * Helpers the window tests use to read the real main dialog back through window messages and
 * queries, and the WindowTest fixture. SetUp routes pumped messages through ui::TakeDialogMessage;
 * Open shows the window from request_ and pumps until it is active with the focus on one of its
 * controls; TearDown closes the main window, destroys the windows a test put in extraWindows_,
 * pumps what is left and checks the main window is gone. Control returns nullptr while no dialog
 * is open, so a check can run before Open.
 */
#include "support/DialogDriver.h"

#include "settings/RunRequest.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

namespace window_test {

using namespace ui;

std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD from = 0, to = 0;
    // EM_GETSEL writes the start and the position after the end into the two DWORDs.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

std::wstring Text(HWND window) {
    const auto length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One more character than the length for the terminating null that WM_GETTEXT writes; the
    // string is then cut to the count copied: "abc" has length 3, a buffer of 4, and 3 copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    // A class name longer than 63 characters comes back cut off.
    GetClassNameW(window, name, 64);
    return name;
}

RECT RectInParentClient(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    // The RECT is passed as its two corner POINTs and mapped from screen coordinates into the
    // parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND Control(int id) {
    ui::MainDialog* dialog = ui::TheMainDialog();
    if (dialog == nullptr || !dialog->IsOpen()) return nullptr;
    return dialog->Control(id);
}

const char* IdName(int id) {
    static constexpr struct {
        int id;
        const char* name;
    } kNames[] = {
        {IDC_EXIT, "IDC_EXIT"},     {IDC_PATH_LABEL, "IDC_PATH_LABEL"},
        {IDC_PATH, "IDC_PATH"},     {IDC_ADD, "IDC_ADD"},
        {IDC_REMOVE, "IDC_REMOVE"}, {IDC_DIGITS_LABEL, "IDC_DIGITS_LABEL"},
        {IDC_DIGITS, "IDC_DIGITS"}, {IDC_FIRST_LABEL, "IDC_FIRST_LABEL"},
        {IDC_FIRST, "IDC_FIRST"},   {IDC_STEP_LABEL, "IDC_STEP_LABEL"},
        {IDC_STEP, "IDC_STEP"},     {IDC_SAVE, "IDC_SAVE"},
        {IDC_PANEL, "IDC_PANEL"},   {IDC_GUIDANCE, "IDC_GUIDANCE"},
    };
    // Linear search over the table; an id not in it gives "no control".
    for (const auto& entry : kNames) {
        if (entry.id == id) return entry.name;
    }
    return "no control";
}

HWND OpenFrontWindow(RECT rect) {
    // The class is registered once per process by the initialization of this static; a failed
    // registration is remembered, and every later call returns nullptr.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"ZorvekTestFront";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    const HWND window = CreateWindowExW(0, L"ZorvekTestFront", L"front", WS_POPUP | WS_BORDER, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // The foreground change may not take effect at once, so messages are pumped until it has; the
    // window is returned either way.
    PumpUntil([window] { return GetForegroundWindow() == window; });
    return window;
}

void WindowTest::SetUp() { SetMessageFilter(ui::TakeDialogMessage); }

void WindowTest::TearDown() {
    ui::CloseMainWindow();
    for (HWND window : extraWindows_) DestroyWindow(window);
    extraWindows_.clear();
    PumpPending();
    // Only checked after PumpPending, so that the close has been processed.
    EXPECT_TRUE(!ui::IsMainWindowOpen());
}

ui::MainDialog& WindowTest::Open() {
    app::ShowProgramWindow(request_);
    ui::MainDialog* dialog = ui::TheMainDialog();
    EXPECT_NE(dialog, nullptr);
    // Waits for both conditions: the dialog active and the focus on a window inside it.
    EXPECT_TRUE(PumpUntil([dialog] {
        return GetActiveWindow() == dialog->Handle() && IsChild(dialog->Handle(), GetFocus());
    })) << "the window did not become active";
    PumpPending();
    return *dialog;
}

}  // namespace window_test
