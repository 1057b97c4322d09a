#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Startup_win.h"
#include "ui/MainForm_win.h"

// Drives the real MainForm under Wine: messages are pumped by the test itself, input is
// real (keybd_event, SendInput) and everything is read back with real queries.
namespace window_test {

void Pump(DWORD milliseconds = 50);
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);

// Real key strokes into the system's keyboard input.
void Press(WORD virtualKey, bool shift = false);
// A real click at a point of the screen.
void ClickAt(POINT screenPoint);
// A real click in the middle of a window (a control).
void ClickOn(HWND window);
// A key held down while a key is pressed: Ctrl+V, Shift+Delete.
void PressWith(WORD modifier, WORD virtualKey);
// Types the text as real keyboard input, one character at a time (KEYEVENTF_UNICODE).
void TypeText(std::wstring_view text);
// Puts the text on the clipboard.
void SetClipboard(std::wstring_view text);
// The selection of an edit control: start and the position after its end.
std::pair<DWORD, DWORD> Selection(HWND edit);

std::wstring Text(HWND window);
std::wstring ClassName(HWND window);
RECT RectInParentClient(HWND child);
HWND ControlHandle(const char* name, int16_t index = -1);

// A plain top-level window at the rectangle, shown and brought to the front.
HWND OpenFrontWindow(RECT rect);

// Resets the run settings, unloads every window afterwards.
class WindowTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;
    // ShowMainForm, then waits until the window is active and a control has the focus.
    MainForm& Open();
    std::vector<HWND> extraWindows_;
};

}  // namespace window_test
