/*
 * Checks the guidance line under the fields in a real window: the text a focused box or button
 * leaves there, the colour the dialog reports and hands to painting, whether a beep comes with it,
 * and what actually reaches the screen. SetUp installs a beep listener that counts into a
 * file-level counter and then opens the dialog, and TearDown removes that listener before the base
 * class tears down. Colour is read two ways: through the dialog's getter and through its
 * WM_CTLCOLORSTATIC answer. Screen pixels are sorted into rough colour buckets.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/WinText_win.h"
#include "support/DialogDriver.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

// Beeps reported through the listener; reset in SetUp and again before each action whose beeps a
// test counts.
int beeps = 0;
void CountBeep() { ++beeps; }

class Guidance : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        beeps = 0;
        ui::SetBeepListener(&CountBeep);
        dialog_ = &Open();
    }
    void TearDown() override {
        ui::SetBeepListener(nullptr);
        WindowTest::TearDown();
    }

    HWND Tip() { return Control(ui::IDC_GUIDANCE); }

    // Pumps until the focus has arrived, since the focus handler that rewrites the guidance runs
    // from queued messages; the test fails if the focus never lands.
    void Focus(int id) {
        const HWND control = Control(id);
        SetFocus(control);
        ASSERT_TRUE(PumpUntil([control] { return GetFocus() == control; }));
    }

    // The colour the window gives the guidance line to paint its text with.
    COLORREF PaintedColour() {
        // A memory DC stands in for the static's paint DC: the dialog's WM_CTLCOLORSTATIC handler
        // sets the text colour on whatever DC it is given, and GetTextColor reads that colour
        // back.
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(dialog_->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Tip()));
        const COLORREF colour = GetTextColor(dc);
        DeleteDC(dc);
        return colour;
    }

    // Pixels of the guidance line as they are on the screen.
    struct Pixels {
        int red = 0, dark = 0, other = 0, background = 0;
    };
    Pixels ScreenPixels() {
        // Repaints first, so the pixels read show the current guidance and not text drawn before
        // the last change.
        UpdateWindow(dialog_->Handle());
        PumpPending();
        RECT area;
        GetWindowRect(Tip(), &area);
        HDC screen = GetDC(nullptr);
        Pixels pixels;
        // A pixel equal to the tooltip background counts as background; the other buckets use
        // loose thresholds so smoothed glyph edges still sort, e.g. RGB(200,40,40) is red,
        // RGB(30,30,30) is dark and RGB(150,150,150) is other.
        const COLORREF background = GetSysColor(COLOR_INFOBK);
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF p = GetPixel(screen, x, y);
                if (p == background) {
                    ++pixels.background;
                } else if (GetRValue(p) > 160 && GetGValue(p) < 100 && GetBValue(p) < 100) {
                    ++pixels.red;
                } else if (GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100) {
                    ++pixels.dark;
                } else {
                    ++pixels.other;
                }
            }
        }
        ReleaseDC(nullptr, screen);
        return pixels;
    }

    ui::MainDialog* dialog_ = nullptr;
};

std::wstring W(const char* utf8) { return platform::Utf8ToWide(utf8); }

}  // namespace

TEST_F(Guidance, AFocusedBoxShowsItsNameAndLengthInTheWindowTextColour) {
    struct Case {
        int box;
        const char* guidance;
    };
    const Case cases[] = {
        {ui::IDC_PATH, "ファイルのパスを ２５０桁以内で入力してください。"},
        {ui::IDC_DIGITS, "行番号の桁数を ２桁以内で入力してください。"},
        {ui::IDC_FIRST, "行番号の始まりを ６桁以内で入力してください。"},
        {ui::IDC_STEP, "行番号の増分値を ６桁以内で入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IdName(c.box));
        // Red first, in another box, so the colour has to change back.
        const int other = c.box == ui::IDC_DIGITS ? ui::IDC_FIRST : ui::IDC_DIGITS;
        Focus(other);
        // A letter in a number box is refused, which turns the guidance red and beeps once; the
        // four rounds give the four beeps checked after the loop.
        SendMessageW(Control(other), WM_CHAR, L'x', 0);
        ASSERT_EQ(dialog_->GuidanceColor(), ui::kMessageColor);
        Focus(c.box);
        EXPECT_EQ(Text(Tip()), W(c.guidance));
        EXPECT_EQ(dialog_->GuidanceColor(), ui::kGuideColor);
        // The painted colour is the system window-text colour, so it follows the user's colour
        // scheme rather than a fixed black.
        EXPECT_EQ(PaintedColour(), GetSysColor(COLOR_WINDOWTEXT));
    }
    EXPECT_EQ(beeps, 4) << "guidance never beeps; only the four messages did";
}

TEST_F(Guidance, AFocusedButtonEmptiesTheGuidanceLine) {
    Focus(ui::IDC_DIGITS);
    ASSERT_FALSE(Text(Tip()).empty());
    // A button clears the guidance text; the pixel count then proves the old glyphs were erased on
    // the screen and not only in the window text.
    Focus(ui::IDC_SAVE);
    EXPECT_EQ(Text(Tip()), L"");
    const Pixels pixels = ScreenPixels();
    EXPECT_EQ(pixels.dark + pixels.red, 0) << "the old text must not stay on the screen";
    EXPECT_GT(pixels.background, 0);
}

// A refused field value: the field's name and what is wrong, in red, with a beep, and the
// field's line selected for the correction.
TEST_F(Guidance, AMessageNamesTheFieldInRedWithABeepAndSelectsItsLine) {
    struct Case {
        int box;
        const wchar_t* text;
        const char* message;
    };
    const Case cases[] = {
        {ui::IDC_DIGITS, L"0", "行番号の桁数は\"\uFF11以上\"で入力してください。"},
        {ui::IDC_FIRST, L"100001", "行番号の始まりは\"１０００００以下\"で入力してください。"},
        {ui::IDC_PATH, L"", "ファイルのパスは\"必ず\"入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IdName(c.box));
        const HWND box = Control(c.box);
        Focus(c.box);
        SetWindowTextW(box, c.text);
        // The caret is put inside the text so that the whole-text selection checked below can only
        // come from the dialog.
        SendMessageW(box, EM_SETSEL, 1, 1);
        // Reset after the focus change, so only the beep caused by Enter is counted.
        beeps = 0;
        Press(VK_RETURN);
        EXPECT_EQ(Text(Tip()), W(c.message));
        EXPECT_EQ(dialog_->GuidanceColor(), ui::kMessageColor);
        EXPECT_EQ(PaintedColour(), RGB(255, 0, 0));
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(GetFocus(), box);
        EXPECT_EQ(Selection(box), std::make_pair(DWORD{0}, static_cast<DWORD>(Text(box).size())));
    }
    // Read after the loop, so the screen holds the last message, the one for the empty path.
    const Pixels pixels = ScreenPixels();
    EXPECT_GT(pixels.red, 0) << "the red text is on the screen";
    EXPECT_EQ(pixels.dark, 0) << "no black text left behind";
}
