#include "platform/ToolApi_win.h"

#include <windows.h>

// The virtual keys that portable code names.
static_assert(ToolApi::kVkTab == VK_TAB);
static_assert(ToolApi::kVkF5 == VK_F5);

namespace ToolApi {

// A key-down only: the editor reloads on the key-down, and the window that has the focus
// afterwards is not ours to send a key-up to.
void PressKey(uint8_t virtualKey) {
    const auto scanCode = static_cast<BYTE>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    keybd_event(virtualKey, scanCode, 0, 0);
}

void PressTab() { PressKey(kVkTab); }

namespace {
HWND editorWindow = nullptr;
}  // namespace

void NoteEditorWindow() { editorWindow = GetForegroundWindow(); }

void ForgetEditorWindow() { editorWindow = nullptr; }

// F5 means something else in most programs (a browser reloads, a text editor may insert
// the date), so a key that would reach any other window is not sent at all.
void PressKeyForEditor(uint8_t virtualKey) {
    if (editorWindow != nullptr && GetForegroundWindow() == editorWindow) PressKey(virtualKey);
}

namespace {
DWORD WINAPI WarmUpKeyboard(void* noteEditorWindow) {
    if (*static_cast<const bool*>(noteEditorWindow)) NoteEditorWindow();
    MapVirtualKeyA(kVkF5, MAPVK_VK_TO_VSC);
    return 0;
}
}  // namespace

// Without a thread the key is only slower to go out, so a failure to start one is no error.
KeyboardWarmUp::KeyboardWarmUp(bool noteEditorWindow) : noteEditorWindow_(noteEditorWindow) {
    thread_ = CreateThread(nullptr, 0, WarmUpKeyboard, &noteEditorWindow_, 0, nullptr);
    if (thread_ == nullptr && noteEditorWindow_) NoteEditorWindow();
}

void KeyboardWarmUp::Wait() {
    if (thread_ == nullptr) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

}  // namespace ToolApi
