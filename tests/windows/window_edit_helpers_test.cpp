#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/FormDriver.h"
#include "ui/ToolApiText_win.h"

using namespace window_test;

namespace {

class CaretLine : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        Open();
    }
    // Focuses the box, then puts text and caret where the case wants them.
    HWND Prepare(const char* name, const wchar_t* text, DWORD caret) {
        const HWND box = ControlHandle(name);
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
        const HWND box = Prepare("txtFile", c.text, c.caret);
        ToolApiText::SelectCaretLine();
        EXPECT_EQ(Selection(box), std::make_pair(c.from, c.to));
    }
}

TEST_F(CaretLine, AClickFlagLeavesTheCaretAloneOnceAndIsCleared) {
    const HWND box = Prepare("txtStart", L"100", 2);
    ToolApiText::MouseClicking = -1;
    ToolApiText::SelectCaretLine();
    EXPECT_EQ(Selection(box), std::make_pair(DWORD{2}, DWORD{2}));
    EXPECT_EQ(ToolApiText::MouseClicking, 0);
    ToolApiText::SelectCaretLine();
    EXPECT_EQ(Selection(box), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(CaretLine, WithoutAFocusedBoxNothingHappens) {
    const HWND box = Prepare("txtLen", L"12", 1);
    SetFocus(ControlHandle("cmdFunc", 0));
    PumpPending();
    SendMessageW(box, EM_SETSEL, 1, 1);
    ToolApiText::SelectCaretLine();  // reaches the button, which ignores edit messages
    EXPECT_EQ(Selection(box), std::make_pair(DWORD{1}, DWORD{1}));
}

TEST_F(CaretLine, AClickIntoABoxLeavesTheCaretWhereItFellWhileTabSelectsAll) {
    const HWND length = ControlHandle("txtLen");
    SetWindowTextW(length, L"12");
    ASSERT_NE(GetFocus(), length);
    RECT area;
    GetWindowRect(length, &area);
    // Left of the right-aligned text: the caret goes before it.
    ClickAt({area.left + 6, (area.top + area.bottom) / 2});
    ASSERT_EQ(GetFocus(), length);
    const auto [from, to] = Selection(length);
    EXPECT_EQ(from, to) << "nothing selected";
    EXPECT_EQ(ToolApiText::MouseClicking, 0) << "the button came up";
    EXPECT_EQ(Text(ControlHandle("lblTip")), L"行番号の桁数を ２桁以内で入力してください。");

    Press(VK_TAB);
    const HWND start = ControlHandle("txtStart");
    ASSERT_EQ(GetFocus(), start);
    EXPECT_EQ(Selection(start), std::make_pair(DWORD{0}, static_cast<DWORD>(Text(start).size())));
}

TEST_F(CaretLine, NumberBoxesTakeOnlyDigitsFromTheKeyboard) {
    const HWND box = Prepare("txtLen", L"", 0);
    for (const wchar_t c : {L'a', L'5', L'-', L'.', L'7'}) SendMessageW(box, WM_CHAR, c, 0);
    EXPECT_EQ(Text(box), L"57");
    const HWND path = Prepare("txtFile", L"", 0);
    for (const wchar_t c : {L'a', L'5', L'-'}) SendMessageW(path, WM_CHAR, c, 0);
    EXPECT_EQ(Text(path), L"a5-");
}

namespace {

// Records the rectangles that reach a control with EM_SETRECT.
std::map<HWND, RECT> setRects;

LRESULT CALLBACK RecordSetRect(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == EM_SETRECT) setRects[window] = *reinterpret_cast<const RECT*>(lParam);
    return DefSubclassProc(window, message, wParam, lParam);
}

class EditHelpers : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        setRects.clear();
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        extraWindows_.push_back(parent_);
    }
    HWND Edit(DWORD style = ES_MULTILINE) {
        return CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent_, nullptr, nullptr,
                               nullptr);
    }
    HWND parent_ = nullptr;
};

}  // namespace

TEST_F(EditHelpers, NumberOnlyAddsOneBitAndKeepsTheRest) {
    const HWND edit = Edit(ES_MULTILINE | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP);
    const auto before = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
    ToolApiText::SetNumberOnly(edit);
    const auto once = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
    EXPECT_EQ(once, before | ES_NUMBER);
    ToolApiText::SetNumberOnly(edit);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)), once);
}

TEST_F(EditHelpers, TextMarginsComeInTheOrderTopLeftBottomRight) {
    struct Case {
        int32_t top, left, bottom, right;
        RECT sent;
    };
    const Case cases[] = {
        {1, 1, 1, 1, {1, 1, 99, 19}},
        {2, 0, 0, 0, {0, 2, 100, 20}},
        {0, 3, 5, 7, {3, 0, 93, 15}},
    };
    const HWND edit = Edit();
    SetWindowSubclass(edit, RecordSetRect, 1, 0);
    FormControl box;
    box.hWnd = edit;
    for (const Case& c : cases) {
        ToolApiText::SetTextMargins(box, c.top, c.left, c.bottom, c.right);
        const RECT sent = setRects[edit];
        EXPECT_TRUE(EqualRect(&sent, &c.sent))
            << sent.left << "," << sent.top << "," << sent.right << "," << sent.bottom;
    }
    RemoveWindowSubclass(edit, RecordSetRect, 1);
}

TEST_F(EditHelpers, FormTextMarginsReachExactlyTheFourBoxes) {
    MainForm& form = Open();
    for (FormControl& control : form.Controls()) SetWindowSubclass(control.hWnd, RecordSetRect, 1, 0);
    ToolApiText::SetFormTextMargins(form);
    std::set<std::string> reached;
    for (FormControl& control : form.Controls()) {
        if (setRects.count(control.hWnd)) {
            reached.insert(control.Name);
            RECT client;
            GetClientRect(control.hWnd, &client);
            InflateRect(&client, -1, -1);
            EXPECT_TRUE(EqualRect(&setRects[control.hWnd], &client)) << control.Name;
        }
        RemoveWindowSubclass(control.hWnd, RecordSetRect, 1);
    }
    EXPECT_EQ(reached, (std::set<std::string>{"txtFile", "txtLen", "txtStart", "txtPitch"}));
}
