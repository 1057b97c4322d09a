/*
 * The same read-back helpers and WindowTest fixture as the dialog driver, with controls addressed
 * by form names instead of ids. ControlId maps names such as "txtFile" or "lblTip" to the ui::IDC_
 * ids, and "cmdFunc" with an index to one of four buttons; ControlHandle looks that id up on the
 * dialog only while it is loaded. Open shows the window from request_ and pumps until it is active
 * with a control focused; TearDown closes it and the extra windows and checks that the main window
 * is gone.
 */
#include "support/FormDriver.h"

#include <map>

#include "settings/RunRequest.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

namespace window_test {

using namespace ui;

std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

std::wstring Text(HWND window) {
    const auto length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT RectInParentClient(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The index only counts for "cmdFunc": 0 Add, 1 Remove, 2 Save, 3 Exit; an index outside 0 to 3 or
// an unknown name gives 0.
int ControlId(std::string_view name, int16_t index) {
    static const std::map<std::string_view, int> ids = {
        {"txtFile", ui::IDC_PATH},      {"txtLen", ui::IDC_DIGITS},       {"txtStart", ui::IDC_FIRST},
        {"txtPitch", ui::IDC_STEP},     {"Label3", ui::IDC_DIGITS_LABEL}, {"Label4", ui::IDC_FIRST_LABEL},
        {"Label5", ui::IDC_STEP_LABEL}, {"Label1", ui::IDC_PANEL},        {"lblTip", ui::IDC_GUIDANCE},
    };
    if (name == "cmdFunc") {
        constexpr int buttons[] = {ui::IDC_ADD, ui::IDC_REMOVE, ui::IDC_SAVE, ui::IDC_EXIT};
        return index >= 0 && index < 4 ? buttons[index] : 0;
    }
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : 0;
}

// name must not be null, as it becomes a string_view; nullptr comes back while no dialog exists or
// it isn't loaded.
HWND ControlHandle(const char* name, int16_t index) {
    ui::MainDialog* form = ui::TheMainDialog();
    if (form == nullptr || !form->IsLoaded()) return nullptr;
    return form->Control(ControlId(name, index));
}

HWND OpenFrontWindow(RECT rect) {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"ZorvekTestFront";
        return RegisterClassW(&windowClass) != 0;
    }();
    // A failed registration is remembered by the static above, so every call after it returns
    // nullptr.
    if (!registered) return nullptr;
    const HWND window = CreateWindowExW(0, L"ZorvekTestFront", L"front", WS_POPUP | WS_BORDER, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // The foreground change may lag, so messages are pumped until it has happened.
    PumpUntil([window] { return GetForegroundWindow() == window; });
    return window;
}

void WindowTest::SetUp() { SetMessageFilter(ui::TakeDialogMessage); }

void WindowTest::TearDown() {
    ui::CloseMainWindow();
    // Destroyed after the main window is closed, then the list is cleared for the next test.
    for (HWND window : extraWindows_) DestroyWindow(window);
    extraWindows_.clear();
    PumpPending();
    EXPECT_TRUE(!ui::IsMainWindowOpen());
}

ui::MainDialog& WindowTest::Open() {
    app::ShowProgramWindow(request_);
    ui::MainDialog* form = ui::TheMainDialog();
    EXPECT_NE(form, nullptr);
    // Waits until the dialog is active and the focus sits on a window inside it.
    EXPECT_TRUE(PumpUntil([form] { return GetActiveWindow() == form->hWnd() && IsChild(form->hWnd(), GetFocus()); }))
        << "the window did not become active";
    PumpPending();
    return *form;
}

}  // namespace window_test
