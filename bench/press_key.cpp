// The least a tool that sends the editor its key pays to start and end: a windowing program
// that makes a window and sends F5, down and up, with its scan code given (0x3F on every PC
// keyboard layout, so that no layout is asked for it), and ends. Under Wine this is the
// start-up of the window system's driver, which the console floor never loads.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_F5;
        key.ki.wScan = 0x3F;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    if (window != nullptr) DestroyWindow(window);
    return 0;
}
