/*
 * Drives the real main form from tests with real input and a message pump that the test runs
 * itself. Pump and PumpUntil dispatch every waiting message, so input sent by Press, PressWith,
 * TypeText and ClickAt reaches the windows; each input helper then pumps for a fixed time. The
 * query helpers read state back through window messages and user32 calls. WindowTest resets the
 * run settings before each test. After each test it unloads all forms, destroys the windows listed
 * in extraWindows_ and checks that no form is left loaded.
 */
#include "support/window_driver.h"

#include "settings/RunSettings.h"
#include "ui/LoadedForms.h"
#include "ui/ToolApiText_win.h"
#include "ui/subBase_win.h"

namespace window_test {

void Pump(DWORD milliseconds) {
    // The signed difference keeps the loop correct across the tick counter's wrap: with end at
    // 0x10 and the tick at 0xFFFFFFF0, end minus tick is 0x20, still positive. The do-while drains
    // the queue at least once even for zero milliseconds.
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    // The condition is checked before any pumping, so a condition that is already true returns at
    // once. It is checked again after every 10 ms pump, and false comes back only when the timeout
    // passes with the condition still false.
    while (!condition()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        Pump(10);
    }
    return true;
}

void Press(WORD virtualKey, bool shift) {
    // Shift goes down before the key and up after it, so the key is seen with Shift held. Mapping
    // type 0 of MapVirtualKeyA turns a virtual key into its scan code.
    if (shift) keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyA(VK_SHIFT, 0)), 0, 0);
    const auto scan = static_cast<BYTE>(MapVirtualKeyA(virtualKey, 0));
    keybd_event(static_cast<BYTE>(virtualKey), scan, 0, 0);
    keybd_event(static_cast<BYTE>(virtualKey), scan, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyA(VK_SHIFT, 0)), KEYEVENTF_KEYUP, 0);
    Pump(80);
}

void ClickAt(POINT point) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute mouse coordinates run from 0 to 65535 across the screen. On a 1920-pixel-wide
        // screen, x = 959 maps to 959 * 65535 / 1919, about 32750.
        input.mi.dx = MulDiv(point.x, 65535, width - 1);
        input.mi.dy = MulDiv(point.y, 65535, height - 1);
    }
    // Press and release carry the position too: a window that has just opened under the
    // pointer may have the X server report the pointer where it was before the move (seen
    // under Wine), and a click without a position lands there.
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    // The move is sent and pumped on its own first, so the window under the point sees the pointer
    // arrive before the press.
    SendInput(1, &inputs[0], sizeof(INPUT));
    Pump(50);
    // Down and up together: a press on the title bar starts a modal loop that returns
    // only once the button is up.
    SendInput(2, &inputs[1], sizeof(INPUT));
    Pump(150);
}

void ClickOn(HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    ClickAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2});
}

void PressWith(WORD modifier, WORD virtualKey) {
    const auto modifierScan = static_cast<BYTE>(MapVirtualKeyA(modifier, 0));
    const auto scan = static_cast<BYTE>(MapVirtualKeyA(virtualKey, 0));
    keybd_event(static_cast<BYTE>(modifier), modifierScan, 0, 0);
    keybd_event(static_cast<BYTE>(virtualKey), scan, 0, 0);
    keybd_event(static_cast<BYTE>(virtualKey), scan, KEYEVENTF_KEYUP, 0);
    keybd_event(static_cast<BYTE>(modifier), modifierScan, KEYEVENTF_KEYUP, 0);
    Pump(80);
}

void TypeText(std::wstring_view text) {
    for (const wchar_t c : text) {
        INPUT inputs[2] = {};
        for (INPUT& input : inputs) {
            input.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the UTF-16 unit goes in wScan and the virtual key stays zero.
            // A character outside the basic plane is sent as its two surrogate units, one after
            // the other.
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
        Pump(10);
    }
    Pump(50);
}

void SetClipboard(std::wstring_view text) {
    // The block holds the text plus a terminating null, so three characters take 8 bytes.
    // GMEM_MOVEABLE is the kind of memory SetClipboardData expects.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(memory));
    text.copy(chars, text.size());
    chars[text.size()] = L'\0';
    GlobalUnlock(memory);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

std::wstring Text(HWND window) {
    const auto length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One extra unit is reserved for the terminating null that WM_GETTEXT writes. Resizing to the
    // copied count then removes it.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    // Class names longer than 63 characters come back cut short.
    GetClassNameW(window, name, 64);
    return name;
}

RECT RectInParentClient(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    // The RECT's two corners are passed as two POINTs and moved from screen coordinates to the
    // parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Gives nullptr when no main form is open or when the form has no control with that name and
// index.
HWND ControlHandle(const char* name, int16_t index) {
    MainForm* form = TheMainForm();
    if (form == nullptr) return nullptr;
    FormControl* control = form->Control(name, index);
    return control != nullptr ? control->hWnd : nullptr;
}

HWND OpenFrontWindow(RECT rect) {
    // The class is registered once per process. If registration fails, every later call returns
    // nullptr.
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
    // Waits up to the default 3000 ms for the window to take the foreground. The window is
    // returned whether or not it did.
    PumpUntil([window] { return GetForegroundWindow() == window; });
    return window;
}

void WindowTest::SetUp() {
    // Puts the run settings back to their defaults, so each test starts from the same values
    // whatever ran before it.
    mainProc::TargetFile.clear();
    mainProc::RunMode.clear();
    mainProc::NumLen = mainProc::kDefaultNumLen;
    mainProc::NumStart = mainProc::kDefaultNumStart;
    mainProc::NumPitch = mainProc::kDefaultNumPitch;
    ToolApiText::MouseClicking = 0;
}

void WindowTest::TearDown() {
    // Forms are unloaded and extra windows destroyed before the pump, so their destroy messages
    // are handled before the check that no form remains.
    subBase::UnloadAllForms();
    for (HWND window : extraWindows_) DestroyWindow(window);
    extraWindows_.clear();
    Pump(30);
    EXPECT_TRUE(LoadedForms().empty());
}

MainForm& WindowTest::Open() {
    ShowMainForm();
    MainForm* form = TheMainForm();
    EXPECT_NE(form, nullptr);
    // Waits for the window to be active with an active control, then pumps a little longer so the
    // focus messages settle.
    EXPECT_TRUE(PumpUntil([form] { return GetActiveWindow() == form->hWnd() && form->ActiveControl() != nullptr; }))
        << "the window did not become active";
    Pump(30);
    return *form;
}

}  // namespace window_test
