#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Startup_win.h"
#include "support/RealInput.h"
#include "ui/MainDialog_win.h"

// Drives the real ui::MainDialog under Wine: messages are pumped by the test itself, input is
// real (support/RealInput.h) and everything is read back with real queries.
namespace window_test {

using namespace real_input;

// The selection of an edit control: start and the position after its end.
std::pair<DWORD, DWORD> Selection(HWND edit);

std::wstring Text(HWND window);
std::wstring ClassName(HWND window);
RECT RectInParentClient(HWND child);
// The open window's control of the id (ui::IDC_PATH and the others of ui/MainDialogLayout.h);
// nullptr while no window is open.
HWND Control(int id);
// The id's name, IDC_PATH and so on, for the messages of a failed check.
const char* IdName(int id);

// A plain top-level window at the rectangle, shown and brought to the front.
HWND OpenFrontWindow(RECT rect);

// Destroys every window afterwards.
class WindowTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;
    // ShowProgramWindow with request_, then waits until the window is active and a control
    // has the focus.
    ui::MainDialog& Open();
    std::vector<HWND> extraWindows_;
    // What the window is opened with: the default options, no path and no mode at first.
    settings::RunRequest request_;
};

}  // namespace window_test
