#pragma once
#include <cstdint>
#include <thread>

namespace ToolApi {
inline constexpr uint8_t kVkTab = 9;
inline constexpr uint8_t kVkF5 = 116;
// One key-down of the virtual key into the system's keyboard input; no key-up follows.
void PressKey(uint8_t virtualKey);
void PressTab();

// The editor that started the tool is the window in front when the process starts, before
// any window of ours exists. Main notes that window first thing, and forgets it when the
// command line named no file: a tool started from a shortcut or Explorer has no editor,
// and the window behind it is a program that never asked for the key.
void NoteEditorWindow();
void ForgetEditorWindow();
// PressKey, but only when the noted editor window is in front again; otherwise nothing.
void PressKeyForEditor(uint8_t virtualKey);

// Starts the keyboard side of the window system on a thread of its own, so that it gets
// ready while a file converts: the first keyboard call of a process loads the display
// driver, which under Wine takes about 50 ms that would otherwise come after the file is
// written. Sends nothing. Wait, or the destructor, waits for that thread; it must end before
// the process does, as it may be loading libraries.
class KeyboardWarmUp {
public:
    KeyboardWarmUp();
    KeyboardWarmUp(const KeyboardWarmUp&) = delete;
    KeyboardWarmUp& operator=(const KeyboardWarmUp&) = delete;
    ~KeyboardWarmUp() { Wait(); }
    void Wait();

private:
    std::thread thread_;
};
}  // namespace ToolApi
