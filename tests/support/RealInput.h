#pragma once
#include <windows.h>

#include <functional>
#include <string_view>

// Real input into the system's keyboard and mouse queues (keybd_event, SendInput), as a user
// gives it, and the pumping of this thread's messages while it takes effect. Input for a
// window of this thread has been handled when a function returns; a window of another
// process takes it in its own time, and its test waits for what the input does there.
namespace real_input {

// A test of a dialog hands its messages to the dialog manager first, as the program's
// message loop does: the filter returns true for a message it used up.
void SetMessageFilter(bool (*filter)(MSG& message));

// Dispatches this thread's messages for the given time.
void Pump(DWORD milliseconds = 50);
// Dispatches this thread's messages until the condition holds; false if it did not within
// the time, which only a failure reaches.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
// Dispatches this thread's messages until no input, posted or sent message is waiting: what
// the test set off in this thread's windows has run its course.
void PumpPending();

// A key stroke; with shift, Shift is held down meanwhile.
void Press(WORD virtualKey, bool shift = false);
// A key held down while a key is pressed: Ctrl+V, Shift+Delete.
void PressWith(WORD modifier, WORD virtualKey);
// Types the text, one character at a time (KEYEVENTF_UNICODE).
void TypeText(std::wstring_view text);
// A click at a point of the screen.
void ClickAt(POINT screenPoint);
// A click in the middle of a window (a control).
void ClickOn(HWND window);
// Puts the text on the clipboard.
void SetClipboard(std::wstring_view text);

}  // namespace real_input
