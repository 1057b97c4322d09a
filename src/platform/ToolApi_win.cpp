#include <windows.h>

#include <system_error>

#include "platform/ToolApi_win.h"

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

// Without a thread the key is only slower to go out, so a failure to start one is no error.
KeyboardWarmUp::KeyboardWarmUp(bool noteEditorWindow) {
    try {
        thread_ = std::thread([noteEditorWindow] {
            if (noteEditorWindow) NoteEditorWindow();
            MapVirtualKeyA(kVkF5, MAPVK_VK_TO_VSC);
        });
    } catch (const std::system_error&) {
        if (noteEditorWindow) NoteEditorWindow();
    }
}

void KeyboardWarmUp::Wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ToolApi
