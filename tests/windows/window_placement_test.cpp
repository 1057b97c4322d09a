/*
 * Tests where the main dialog opens relative to the foreground window. It is centred on a usable
 * window in front, but left at its default position when the front window is the desktop or the
 * taskbar, lies off every screen, is minimised or is missing. Front and FrontOfClass make the
 * helper windows, record them in extraWindows_, and, in FrontOfClass, pump until the new window is
 * foreground before the dialog is opened.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "support/DialogDriver.h"

using namespace window_test;

namespace {

class Placement : public WindowTest {
   protected:
    HWND Front(RECT rect) {
        const HWND window = OpenFrontWindow(rect);
        extraWindows_.push_back(window);
        return window;
    }

    // A window of the given class and title made the window in front.
    HWND FrontOfClass(const wchar_t* className, const wchar_t* title, RECT rect) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        // Later calls with the same class name fail because the class exists already; creation
        // still works with the registered class.
        RegisterClassW(&windowClass);
        const HWND window =
            CreateWindowExW(0, className, title, WS_POPUP | WS_BORDER, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        extraWindows_.push_back(window);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        // Foreground changes are not immediate, so they are polled.
        EXPECT_TRUE(PumpUntil([window] { return GetForegroundWindow() == window; }));
        return window;
    }

    static POINT TopLeft(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return {rect.left, rect.top};
    }

    static bool OnTheScreen(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        // With MONITOR_DEFAULTTONULL a rectangle touching no monitor yields null, so this is true
        // when any part of the window is on a screen.
        return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
    }
};

}  // namespace

// The client-sized box (350 x 185) is centred on the window in front and the outer edges
// are set there, halves of a pixel rounded up.
TEST_F(Placement, CentresOverTheWindowInFront) {
    struct Case {
        RECT front;
        POINT topLeft;
    };
    const Case cases[] = {
        {{100, 100, 900, 700}, {325, 308}},     // 300 + 100 - 92.5 = 307.5
        {{600, 400, 1400, 1000}, {825, 608}},   // reaches past the screen: not pulled back
        {{-300, -200, 300, 200}, {-175, -92}},  // partly off the top-left corner
        {{0, 0, 351, 186}, {1, 1}},             // odd sizes: 175.5 - 175 and 93 - 92.5
    };
    // Each case opens a new dialog and destroys it at the end, so the placement is computed again
    // over the new front window.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.front.left) + "," + std::to_string(c.front.top));
        Front(c.front);
        ui::MainDialog& dialog = Open();
        const POINT topLeft = TopLeft(dialog.Handle());
        EXPECT_EQ(topLeft.x, c.topLeft.x);
        EXPECT_EQ(topLeft.y, c.topLeft.y);
        RECT client;
        GetClientRect(dialog.Handle(), &client);
        // Only the position changes, so the client width stays 350.
        EXPECT_EQ(client.right, 350) << "moving keeps the size";
        dialog.Destroy();
    }
}

TEST_F(Placement, TheDesktopAndTheTaskbarInFrontLeaveTheDefaultPosition) {
    struct Case {
        const wchar_t* className;
        const wchar_t* title;
        const char* findClass;
        const char* findTitle;
    };
    const Case cases[] = {
        {L"ZorvekTestProgman", L"Program Manager", nullptr, "Program Manager"},
        {L"Shell_TrayWnd", L"", "Shell_TrayWnd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.findClass ? c.findClass : c.findTitle);
        const HWND front = FrontOfClass(c.className, c.title, {100, 100, 900, 700});
        // Makes sure a FindWindow search by that class or title reaches the test's window, so the
        // case really puts such a window in front.
        ASSERT_EQ(FindWindowA(c.findClass, c.findTitle), front);
        ui::MainDialog& dialog = Open();
        const POINT topLeft = TopLeft(dialog.Handle());
        // The point 325, 308 is where centring over this rectangle puts the window, as in the
        // first test.
        EXPECT_FALSE(topLeft.x == 325 && topLeft.y == 308) << "centred although it should not be";
        EXPECT_TRUE(OnTheScreen(dialog.Handle()));
        dialog.Destroy();
        // The front window goes before the next case; its class stays registered.
        DestroyWindow(front);
        PumpPending();
    }
}

TEST_F(Placement, NoUsableWindowInFrontLeavesTheWindowOnTheScreen) {
    // Wholly off every screen: centring would hide the window, so it stays where it was put.
    Front({-3000, -3000, -2000, -2000});
    ui::MainDialog& offScreen = Open();
    EXPECT_TRUE(OnTheScreen(offScreen.Handle()));
    offScreen.Destroy();

    // Minimised: its rectangle is parked far away.
    const HWND minimised = Front({100, 100, 900, 700});
    // Foreground is set again after minimising, so the minimised window is the one in front.
    ShowWindow(minimised, SW_MINIMIZE);
    SetForegroundWindow(minimised);
    PumpPending();
    ui::MainDialog& overIcon = Open();
    EXPECT_TRUE(OnTheScreen(overIcon.Handle()));
    overIcon.Destroy();
}

TEST_F(Placement, NoWindowInFrontLeavesTheDefaultPosition) {
    DestroyWindow(OpenFrontWindow({100, 100, 900, 700}));
    PumpPending();
    // The test is skipped rather than failed when some other window holds the foreground.
    if (GetForegroundWindow() != nullptr) GTEST_SKIP() << "the system keeps a window in front";
    ui::MainDialog& alone = Open();
    EXPECT_TRUE(OnTheScreen(alone.Handle()));
    const POINT topLeft = TopLeft(alone.Handle());
    // Centring on an empty rectangle at 0, 0 would put the top-left at -175, -92.
    EXPECT_FALSE(topLeft.x < 0 || topLeft.y < 0) << "centred on an empty rectangle";
}
