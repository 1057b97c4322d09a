#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "support/DialogDriver.h"
#include "ui/EditBoxes_win.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

class CaretLine : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        Open();
    }
    // Focuses the box, then puts text and caret where the case wants them.
    HWND Prepare(int id, const wchar_t* text, DWORD caret) {
        const HWND box = Control(id);
        SetFocus(box);
        PumpPending();
        SetWindowTextW(box, text);
        SendMessageW(box, EM_SETSEL, caret, caret);
        return box;
    }
};

}  // namespace

TEST_F(CaretLine, SelectsTheLineThatHoldsTheCaret) {
    struct Case {
        const wchar_t* text;
        DWORD caret;
        DWORD from, to;
    };
    const Case cases[] = {
        {L"100", 1, 0, 3},  // one line: the whole text
        {L"100", 3, 0, 3},
        {L"", 0, 0, 0},          // empty field: an empty selection at 0
        {L"ab\r\ncd", 1, 0, 3},  // first of two lines: "ab" and the CR
        {L"ab\r\ncd", 5, 4, 6},  // last line: to the end of the text
        {L"ab\r\ncd\r\nef", 4, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caret " << c.caret << " in " << std::wstring(c.text).size() << " chars");
        const HWND box = Prepare(ui::IDC_PATH, c.text, c.caret);
        ui::SelectCaretLine(box);
        EXPECT_EQ(Selection(box), std::make_pair(c.from, c.to));
    }
}

TEST_F(CaretLine, WithoutAFocusedBoxNothingHappens) {
    const HWND box = Prepare(ui::IDC_DIGITS, L"12", 1);
    SetFocus(Control(ui::IDC_ADD));  // the guidance of the button selects nothing in the box
    PumpPending();
    EXPECT_EQ(Selection(box), std::make_pair(DWORD{1}, DWORD{1}));
}

TEST_F(CaretLine, AClickIntoABoxLeavesTheCaretWhereItFellWhileTabSelectsAll) {
    const HWND length = Control(ui::IDC_DIGITS);
    SetWindowTextW(length, L"12");
    ASSERT_NE(GetFocus(), length);
    RECT area;
    GetWindowRect(length, &area);
    // Left of the right-aligned text: the caret goes before it.
    ClickAt({area.left + 6, (area.top + area.bottom) / 2});
    ASSERT_EQ(GetFocus(), length);
    const auto [from, to] = Selection(length);
    EXPECT_EQ(from, to) << "nothing selected";
    EXPECT_EQ(Text(Control(ui::IDC_GUIDANCE)), L"行番号の桁数を ２桁以内で入力してください。");

    Press(VK_TAB);
    const HWND start = Control(ui::IDC_FIRST);
    ASSERT_EQ(GetFocus(), start);
    EXPECT_EQ(Selection(start), std::make_pair(DWORD{0}, static_cast<DWORD>(Text(start).size())));
}

TEST_F(CaretLine, NumberBoxesTakeOnlyDigitsFromTheKeyboard) {
    const HWND box = Prepare(ui::IDC_DIGITS, L"", 0);
    for (const wchar_t c : {L'a', L'5', L'-', L'.', L'7'}) SendMessageW(box, WM_CHAR, c, 0);
    EXPECT_EQ(Text(box), L"57");
    const HWND path = Prepare(ui::IDC_PATH, L"", 0);
    for (const wchar_t c : {L'a', L'5', L'-'}) SendMessageW(path, WM_CHAR, c, 0);
    EXPECT_EQ(Text(path), L"a5-");
}

// The text of each box lies one pixel in from its edges: its formatting rectangle is what
// the edit control makes of that inset (it keeps its own side margins within it).
TEST_F(CaretLine, TheBoxesInsetTheirTextByOnePixel) {
    for (const int id : {ui::IDC_PATH, ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP}) {
        const HWND box = Control(id);
        RECT shown, inset, client;
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
        GetClientRect(box, &client);
        inset = client;
        InflateRect(&inset, -1, -1);
        SendMessageW(box, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&inset));
        RECT again;
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&again));
        EXPECT_TRUE(EqualRect(&shown, &again)) << IdName(id);
        EXPECT_EQ(shown.top, 1) << IdName(id);
    }
}
