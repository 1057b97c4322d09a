/*
 * Tests of the main dialog's lifecycle. Showing returns without pumping messages. Hiding and
 * showing again reuses the same window and keeps typed text. The close box, the exit button and
 * SC_CLOSE each destroy the window, its children and its tooltip window, and repeated closing does
 * no harm. The fixture's helpers record child and tooltip handles while the window is alive, so
 * that IsWindow can check them after it is gone. A separate font test checks that a face the
 * system lacks still yields a Shift-JIS font.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

class Lifecycle : public WindowTest {
   protected:
    // The dialog counts as open only when the object and the module-wide flag agree, so a test
    // catches either one going stale.
    static bool IsOpenDialog(ui::MainDialog* dialog) { return dialog->IsOpen() && ui::IsMainWindowOpen(); }

    // Expects the window and everything it owned to be gone.
    static void ExpectDestroyed(HWND window, const std::vector<HWND>& children, HWND toolTips) {
        EXPECT_TRUE(!ui::IsMainWindowOpen());
        // These handles were recorded before closing; IsWindow on a destroyed handle returns
        // false.
        EXPECT_FALSE(IsWindow(window));
        for (HWND child : children) EXPECT_FALSE(IsWindow(child));
        EXPECT_FALSE(IsWindow(toolTips));
        EXPECT_FALSE(ui::TheMainDialog()->IsOpen());
    }

    // Walks only direct children through GW_CHILD and GW_HWNDNEXT, not grandchildren, and must run
    // while the window still exists.
    static std::vector<HWND> Children(ui::MainDialog& dialog) {
        std::vector<HWND> children;
        for (HWND child = GetWindow(dialog.Handle(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            children.push_back(child);
        }
        return children;
    }
};

// Where a click on the title bar would hit the close box.
POINT CloseBoxPoint(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Probes the top 40 rows and the rightmost 59 columns with WM_NCHITTEST in screen coordinates.
    // The first HTCLOSE hit is moved 3 pixels left and 3 down, into the button rather than onto
    // its edge: a hit at (1000, 5) gives a click at (997, 8).
    for (int y = rect.top; y < rect.top + 40; ++y) {
        for (int x = rect.right - 1; x > rect.right - 60; --x) {
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 3, y + 3};
        }
    }
    // No close box found; callers assert against x being negative.
    return {-1, -1};
}

}  // namespace

TEST_F(Lifecycle, ShowingReturnsAtOnceWithTheWindowOpenAndVisible) {
    app::ShowProgramWindow(request_);  // no message is pumped: showing does not wait
    ui::MainDialog* dialog = ui::TheMainDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_TRUE(IsOpenDialog(dialog));
    // No owner means the dialog is a top-level window of its own.
    EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), nullptr);
}

TEST_F(Lifecycle, ShowingAgainAfterHidingKeepsWhatTheUserTyped) {
    ui::MainDialog& dialog = Open();
    const HWND window = dialog.Handle();
    SetWindowTextW(Control(ui::IDC_DIGITS), L"7");
    dialog.Hide();
    // Visibility is polled while messages are pumped, rather than checked once.
    EXPECT_TRUE(PumpUntil([window] { return !IsWindowVisible(window); }));
    EXPECT_TRUE(IsOpenDialog(&dialog)) << "hidden, not destroyed";
    // A different digit count in the request would show if showing again refilled the fields; the
    // box must still hold 7.
    request_.digits = 9;
    app::ShowProgramWindow(request_);
    EXPECT_TRUE(PumpUntil([window] { return IsWindowVisible(window); }));
    EXPECT_EQ(ui::TheMainDialog()->Handle(), window) << "the same window";
    EXPECT_EQ(Text(Control(ui::IDC_DIGITS)), L"7") << "not filled again";
}

TEST_F(Lifecycle, TheCloseBoxDestroysEverything) {
    ui::MainDialog& dialog = Open();
    const HWND window = dialog.Handle();
    const auto children = Children(dialog);
    const HWND toolTips = dialog.ToolTips();
    const POINT closeBox = CloseBoxPoint(window);
    ASSERT_GE(closeBox.x, 0) << "no close box on the title bar";
    ClickAt(closeBox);
    PumpUntil([] { return !ui::IsMainWindowOpen(); });
    ExpectDestroyed(window, children, toolTips);
}

TEST_F(Lifecycle, TheExitButtonAndTheSystemCloseDestroyEverything) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "exit button" : "SC_CLOSE");
        ui::MainDialog& dialog = Open();
        const HWND window = dialog.Handle();
        const auto children = Children(dialog);
        const HWND toolTips = dialog.ToolTips();
        if (byButton) {
            SendMessageW(Control(ui::IDC_EXIT), BM_CLICK, 0, 0);
        } else {
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        PumpUntil([] { return !ui::IsMainWindowOpen(); });
        ExpectDestroyed(window, children, toolTips);
    }
}

TEST_F(Lifecycle, DestroyingTheDialogFromOutsideAndTwiceIsHarmless) {
    ui::MainDialog& dialog = Open();
    const HWND window = dialog.Handle();
    // Closing twice from outside and then destroying through the stale object must neither fail
    // nor leave anything open.
    ui::CloseMainWindow();
    ui::CloseMainWindow();
    dialog.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(!ui::IsMainWindowOpen());
    // A later request opens a new, working window.
    ui::MainDialog& again = Open();
    EXPECT_TRUE(IsWindowVisible(again.Handle()));
    // The new window is filled afresh from the fixture's request rather than keeping old text.
    EXPECT_EQ(Text(Control(ui::IDC_DIGITS)), L"5");
}

TEST(Fonts, AMissingFaceStillGivesAJapaneseFont) {
    // The face name does not exist, so the font only passes if the system substitutes a face with
    // the Shift-JIS character set and a real height.
    const HFONT font = ui::CreateWindowFont("存在しない書体", 975, true, 96);
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_EQ(metrics.tmCharSet, SHIFTJIS_CHARSET);
    EXPECT_GT(metrics.tmHeight, 0);
    // The old object goes back into the DC before DeleteDC, so the font is not deleted while
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}
