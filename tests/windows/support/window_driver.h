#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window/MainForm_win.h"

// Drives the real MainForm under Wine: messages are pumped by the test itself, input is
// real (keybd_event, SendInput) and everything is read back with real queries.
namespace window_test {

void Pump(DWORD milliseconds = 50);
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);

// Real key strokes into the system's keyboard input.
void Press(WORD virtualKey, bool shift = false);
// A real click at a point of the screen.
void ClickAt(POINT screenPoint);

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
