#pragma once
#include <cstdint>

namespace ToolApi {
inline constexpr uint8_t kVkTab = 9;
inline constexpr uint8_t kVkF5 = 116;
// One key-down of the virtual key into the system's keyboard input; no key-up follows.
void PressKey(uint8_t virtualKey);
void PressTab();

// The editor that started the tool with a file is the window in front until one of ours
// opens: start-up notes that window then. A tool started without a file (from a shortcut or
// Explorer) notes none, since the window behind it never asked for the key.
void NoteEditorWindow();
void ForgetEditorWindow();
// PressKey, but only when the noted editor window is in front again; otherwise nothing.
void PressKeyForEditor(uint8_t virtualKey);

// Starts the keyboard side of the window system on a thread of its own, so that it gets
// ready while a file converts: the first keyboard call of a process loads the display
// driver, which under Wine takes about 50 ms that would otherwise come after the file is
// written. Sends nothing. Asking for the window in front costs the same, so a run from the
// command line notes the editor's window there too. Wait, or the destructor, waits for that
// thread; it must end before the process does, as it may be loading libraries.
class KeyboardWarmUp {
   public:
    explicit KeyboardWarmUp(bool noteEditorWindow);
    KeyboardWarmUp(const KeyboardWarmUp&) = delete;
    KeyboardWarmUp& operator=(const KeyboardWarmUp&) = delete;
    ~KeyboardWarmUp() { Wait(); }
    void Wait();

   private:
    bool noteEditorWindow_;
    void* thread_ = nullptr;  // the thread's handle; none when it did not start
};
}  // namespace ToolApi
