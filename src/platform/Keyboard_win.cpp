#include "platform/Keyboard_win.h"

#include <windows.h>

namespace platform {

// The virtual key that portable code names.
static_assert(Keyboard::kVkF5 == VK_F5);

namespace Keyboard {

namespace {
WORD ScanCodeOf(uint8_t virtualKey) {
    if (virtualKey == kVkF5) return kScanCodeF5;
    return static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
}
}  // namespace

// Down and up in one SendInput: the system queues them together, so no input of the user's
// or of another program comes between them, and the key is never left held down whichever
// window reads them.
void PressKey(uint8_t virtualKey) {
    INPUT press[2] = {};
    for (INPUT& event : press) {
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = virtualKey;
        event.ki.wScan = ScanCodeOf(virtualKey);
    }
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, press, sizeof(INPUT));
}

namespace {
DWORD WINAPI WarmUpKeyboard(void* alsoOnThread) {
    if (alsoOnThread != nullptr) reinterpret_cast<void (*)()>(alsoOnThread)();
    MapVirtualKeyW(kVkF5, MAPVK_VK_TO_VSC);
    return 0;
}
}  // namespace

// Without a thread the key is only slower to go out, so a failure to start one is no error;
// what was to run beside the conversion then runs here.
KeyboardWarmUp::KeyboardWarmUp(void (*alsoOnThread)()) : alsoOnThread_(alsoOnThread) {
    thread_ = CreateThread(nullptr, 0, WarmUpKeyboard, reinterpret_cast<void*>(alsoOnThread_), 0, nullptr);
    if (thread_ == nullptr && alsoOnThread_ != nullptr) alsoOnThread_();
}

void KeyboardWarmUp::Wait() {
    if (thread_ == nullptr) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

}  // namespace Keyboard

}  // namespace platform
