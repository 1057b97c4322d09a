#include "support/RealInput.h"

namespace real_input {

namespace {
bool (*messageFilter)(MSG& message) = nullptr;
}

void SetMessageFilter(bool (*filter)(MSG& message)) { messageFilter = filter; }

void PumpPending() {
    constexpr UINT kWaiting = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (messageFilter != nullptr && messageFilter(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } while ((HIWORD(GetQueueStatus(kWaiting)) & kWaiting) != 0);
}

void Pump(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do {
        PumpPending();
        Sleep(5);
    } while (GetTickCount64() < end);
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() >= end) return false;
        PumpPending();
        Sleep(5);
    }
    return true;
}

namespace {

// Input for a window of this thread has been handled once no message is waiting. A window
// of another thread takes it in its own time: it gets a pause, and its test waits for what
// the input does there.
void AfterInput(HWND target, DWORD pauseForOthersMs) {
    if (target != nullptr && GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId()) {
        PumpPending();
    } else {
        Pump(pauseForOthersMs);
    }
}

BYTE ScanOf(WORD virtualKey) { return static_cast<BYTE>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)); }

void KeyDown(WORD virtualKey) { keybd_event(static_cast<BYTE>(virtualKey), ScanOf(virtualKey), 0, 0); }
void KeyUp(WORD virtualKey) { keybd_event(static_cast<BYTE>(virtualKey), ScanOf(virtualKey), KEYEVENTF_KEYUP, 0); }

}  // namespace

void Press(WORD virtualKey, bool shift) {
    if (shift) KeyDown(VK_SHIFT);
    KeyDown(virtualKey);
    KeyUp(virtualKey);
    if (shift) KeyUp(VK_SHIFT);
    AfterInput(GetForegroundWindow(), 80);
}

void PressWith(WORD modifier, WORD virtualKey) {
    KeyDown(modifier);
    KeyDown(virtualKey);
    KeyUp(virtualKey);
    KeyUp(modifier);
    AfterInput(GetForegroundWindow(), 80);
}

void TypeText(std::wstring_view text) {
    for (const wchar_t c : text) {
        INPUT inputs[2] = {};
        for (INPUT& input : inputs) {
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
        AfterInput(GetForegroundWindow(), 10);
    }
    AfterInput(GetForegroundWindow(), 50);
}

void ClickAt(POINT point) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(point.x, 65535, width - 1);
        input.mi.dy = MulDiv(point.y, 65535, height - 1);
    }
    // Press and release carry the position too: a window that has just opened under the
    // pointer may have the X server report the pointer where it was before the move (seen
    // under Wine), and a click without a position lands there.
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    const HWND target = WindowFromPoint(point);
    SendInput(1, &inputs[0], sizeof(INPUT));
    AfterInput(target, 50);
    // Down and up together: a press on the title bar starts a modal loop that returns
    // only once the button is up.
    SendInput(2, &inputs[1], sizeof(INPUT));
    AfterInput(target, 150);
}

void ClickOn(HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    ClickAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2});
}

void SetClipboard(std::wstring_view text) {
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

}  // namespace real_input
