#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/WinText_win.h"
#include "support/FormDriver.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

int beeps = 0;
void CountBeep() { ++beeps; }

class Guidance : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        beeps = 0;
        ui::SetBeepListener(&CountBeep);
        form_ = &Open();
    }
    void TearDown() override {
        ui::SetBeepListener(nullptr);
        WindowTest::TearDown();
    }

    HWND Tip() { return ControlHandle("lblTip"); }

    void Focus(const char* name, int16_t index = -1) {
        const HWND control = ControlHandle(name, index);
        SetFocus(control);
        ASSERT_TRUE(PumpUntil([control] { return GetFocus() == control; }));
    }

    // The colour the window gives the guidance line to paint its text with.
    COLORREF PaintedColour() {
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(form_->hWnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Tip()));
        const COLORREF colour = GetTextColor(dc);
        DeleteDC(dc);
        return colour;
    }

    // Pixels of the guidance line as they are on the screen.
    struct Pixels {
        int red = 0, dark = 0, other = 0, background = 0;
    };
    Pixels ScreenPixels() {
        UpdateWindow(form_->hWnd());
        PumpPending();
        RECT area;
        GetWindowRect(Tip(), &area);
        HDC screen = GetDC(nullptr);
        Pixels pixels;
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

    ui::MainDialog* form_ = nullptr;
};

std::wstring W(const char* utf8) { return platform::Utf8ToWide(utf8); }

}  // namespace

TEST_F(Guidance, AFocusedBoxShowsItsNameAndLengthInTheWindowTextColour) {
    struct Case {
        const char* box;
        const char* guidance;
    };
    const Case cases[] = {
        {"txtFile", "ファイルのパスを ２５０桁以内で入力してください。"},
        {"txtLen", "行番号の桁数を ２桁以内で入力してください。"},
        {"txtStart", "行番号の始まりを ６桁以内で入力してください。"},
        {"txtPitch", "行番号の増分値を ６桁以内で入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Focus("cmdFunc", 3);
        ui::ShowFieldError(1, "0");  // red first, so the colour has to change back
        Focus(c.box);
        EXPECT_EQ(Text(Tip()), W(c.guidance));
        EXPECT_EQ(form_->GuidanceColor(), ui::kGuideColor);
        EXPECT_EQ(PaintedColour(), GetSysColor(COLOR_WINDOWTEXT));
    }
    EXPECT_EQ(beeps, 4) << "guidance never beeps; only the four messages did";
}

TEST_F(Guidance, AFocusedButtonEmptiesTheGuidanceLine) {
    Focus("txtLen");
    ASSERT_FALSE(Text(Tip()).empty());
    Focus("cmdFunc", 2);
    EXPECT_EQ(Text(Tip()), L"");
    const Pixels pixels = ScreenPixels();
    EXPECT_EQ(pixels.dark + pixels.red, 0) << "the old text must not stay on the screen";
    EXPECT_GT(pixels.background, 0);
}

TEST_F(Guidance, FieldMessagesInRedWithABeep) {
    struct Case {
        const char* box;
        int32_t code;
        const char* bound;
        const char* message;
    };
    const Case cases[] = {
        {"txtLen", 1, "0", "行番号の桁数は\"必ず\"入力してください。"},
        {"txtStart", 2, "0", "行番号の始まりは\"数字\"で入力してください。"},
        {"txtFile", 7, "0", "ファイルのパスが存在しません。"},
        {"txtLen", 10, "1", "行番号の桁数は\"\uFF11以上\"で入力してください。"},
        {"txtStart", 10, "1", "行番号の始まりは\"\uFF11以上\"で入力してください。"},
        {"txtLen", 11, "18", "行番号の桁数は\"１８以下\"で入力してください。"},
        {"txtPitch", 11, "100000", "行番号の増分値は\"１０００００以下\"で入力してください。"},
        {"txtFile", 6, "0", "同じファイルのパスが存在します。"},
        {"txtLen", 12, "7", "行番号の桁数の合計が等しくありません。\uFF08合計\uFF1A７\uFF09"},
        {"txtStart", 3, "0", "行番号の始まりは\"不正\"な日付です\uFF61"},
        {"txtFile", 9, "0", "ファイルのパス"},
        {"txtFile", 99, "0", "ファイルのパス"},
        {"txtFile", 13, "0", "ファイルのパス"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.code));
        Focus(c.box);
        beeps = 0;
        ui::ShowFieldError(c.code, c.bound);
        EXPECT_EQ(Text(Tip()), W(c.message));
        EXPECT_EQ(form_->GuidanceColor(), ui::kMessageColor);
        EXPECT_EQ(PaintedColour(), RGB(255, 0, 0));
        EXPECT_EQ(beeps, 1);
    }
    const Pixels pixels = ScreenPixels();
    EXPECT_GT(pixels.red, 0) << "the red text is on the screen";
    EXPECT_EQ(pixels.dark, 0) << "no black text left behind";
}

TEST_F(Guidance, CodeZeroOrBelowShowsTheGuidanceWithoutABeep) {
    for (const int32_t code : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(code);
        Focus("txtStart");
        ui::ShowFieldError(11, "100000");
        beeps = 0;
        ui::ShowFieldError(code, "0");
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(Text(Tip()), W("行番号の始まりを ６桁以内で入力してください。"));
        EXPECT_EQ(PaintedColour(), GetSysColor(COLOR_WINDOWTEXT));
    }
}

TEST_F(Guidance, AFieldMessageFirstLetsTheFocusHandlerRunAndSelectsTheField) {
    const HWND start = ControlHandle("txtStart");
    SetWindowTextW(start, L"100001");
    SetFocus(start);  // no pumping: the message follows at once
    SendMessageW(start, EM_SETSEL, 3, 3);
    ui::ShowFieldError(11, "100000");
    EXPECT_EQ(Text(Tip()), W("行番号の始まりは\"１０００００以下\"で入力してください。"));
    DWORD from = 0, to = 0;
    SendMessageW(start, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 6u);
}

TEST_F(Guidance, WithoutAnActiveWindowNothingIsShownButTheMessageStillBeeps) {
    Focus("txtLen");
    const std::wstring before = Text(Tip());
    form_->Hide();
    ASSERT_TRUE(PumpUntil([] { return ui::ActiveDialog() == nullptr; }));
    ui::ShowFieldError(1, "0");
    ui::ShowGuide();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Text(Tip()), before);
    EXPECT_EQ(form_->GuidanceColor(), ui::kGuideColor);
}
