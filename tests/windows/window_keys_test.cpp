// Keys, clicks and focus in the real window, with real input: Enter checks a field and
// moves on, Delete at the end takes the last character, Esc ends the window, a click
// leaves the caret where it fell, pasting keeps a box to one line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

// Beeps reported by the listener installed in SetUp; each test resets it right before the key
// press whose beeps it checks.
int beeps = 0;

class Keys : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        beeps = 0;
        ui::SetBeepListener([] { ++beeps; });
    }
    void TearDown() override {
        ui::SetBeepListener(nullptr);
        WindowTest::TearDown();
    }
    // The box gets the focus anew, so that its focus handler runs.
    HWND FocusWithText(int box, const std::wstring& text) {
        const HWND handle = Control(box);
        SetWindowTextW(handle, text.c_str());
        SetFocus(Control(ui::IDC_EXIT));
        PumpPending();
        SetFocus(handle);
        PumpPending();
        return handle;
    }
    static std::wstring Guidance() { return Text(Control(ui::IDC_GUIDANCE)); }
    // True when the selection runs from 0 to the text length, e.g. 0 to 3 for "123"; for an empty
    // box that is 0 to 0.
    static bool WholeTextSelected(HWND box) {
        return Selection(box) == std::make_pair(DWORD{0}, static_cast<DWORD>(Text(box).size()));
    }
};

std::wstring W(const char* utf8) { return platform::Utf8ToWide(utf8); }

}  // namespace

TEST_F(Keys, EnterChecksTheFieldThenMovesOnInTabOrder) {
    // One writable file and one read-only file, so a path can pass or fail on the file's attribute
    // alone.
    ScratchFolder folder;
    const std::wstring file = folder / L"memo.txt";
    WriteBytes(file, "a\r\n");
    const std::wstring readOnly = folder / L"ro.txt";
    WriteBytes(readOnly, "a\r\n");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    struct Case {
        int box;
        std::wstring text;
        std::wstring textAfter;
        int focus;             // where the focus is afterwards
        const char* guidance;  // nullptr: the guidance of the box the focus went to
        int expectedBeeps;
    };
    // Each row gives the box and its text, the text Enter leaves (" 7 " becomes "7"), where the
    // focus ends up, the guidance expected and the beep count. A refused value keeps the focus and
    // beeps once; empty or non-numeric text keeps the focus with no beep and the box's own
    // guidance; an accepted step or path moves to a button and leaves the guidance empty.
    const Case cases[] = {
        {ui::IDC_DIGITS, L"5", L"5", ui::IDC_FIRST, nullptr, 0},
        {ui::IDC_DIGITS, L"18", L"18", ui::IDC_FIRST, nullptr, 0},
        {ui::IDC_DIGITS, L"0", L"0", ui::IDC_DIGITS, "行番号の桁数は\"１以上\"で入力してください。", 1},
        {ui::IDC_DIGITS, L"19", L"19", ui::IDC_DIGITS, "行番号の桁数は\"１８以下\"で入力してください。", 1},
        // Enter compares the exact value; the buttons would round this one to 18.
        {ui::IDC_DIGITS, L"18.5", L"18.5", ui::IDC_DIGITS, "行番号の桁数は\"１８以下\"で入力してください。", 1},
        {ui::IDC_FIRST, L"100000", L"100000", ui::IDC_STEP, nullptr, 0},
        {ui::IDC_FIRST, L" 7 ", L"7", ui::IDC_STEP, nullptr, 0},
        {ui::IDC_FIRST, L"100001", L"100001", ui::IDC_FIRST, "行番号の始まりは\"１０００００以下\"で入力してください。",
         1},
        {ui::IDC_STEP, L"1", L"1", ui::IDC_SAVE, "", 0},
        {ui::IDC_STEP, L"-1", L"-1", ui::IDC_STEP, "行番号の増分値は\"１以上\"で入力してください。", 1},
        // Whole numbers only: a pasted fraction is refused like any other unusable value.
        {ui::IDC_FIRST, L"1.5", L"1.5", ui::IDC_FIRST, "行番号の始まりは\"整数\"で入力してください。", 1},
        {ui::IDC_STEP, L"0.5", L"0.5", ui::IDC_STEP, "行番号の増分値は\"１以上\"で入力してください。", 1},
        // Empty or no number: no message, no move.
        {ui::IDC_STEP, L"", L"", ui::IDC_STEP, "行番号の増分値を ６桁以内で入力してください。", 0},
        {ui::IDC_FIRST, L"abc", L"abc", ui::IDC_FIRST, "行番号の始まりを ６桁以内で入力してください。", 0},
        {ui::IDC_PATH, L"  " + file + L" ", file, ui::IDC_ADD, "", 0},
        {ui::IDC_PATH, readOnly, readOnly, ui::IDC_PATH, "指定されたファイルのパスは、読み取り専用です。", 1},
        {ui::IDC_PATH, L"", L"", ui::IDC_PATH, "ファイルのパスは\"必ず\"入力してください。", 1},
    };
    // One window serves every row; each row sets its own box text before pressing Enter.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(IdName(c.box)) + " " + Utf8(c.text));
        const HWND box = FocusWithText(c.box, c.text);
        // Cleared after focusing, so only the beeps caused by Enter count.
        beeps = 0;
        Press(VK_RETURN);
        // The window moves the focus itself: no Tab is synthesised, none is left held down.
        EXPECT_EQ(GetAsyncKeyState(VK_TAB) & 0x8000, 0) << "Tab is held down for the whole system";
        const HWND expectedFocus = Control(c.focus);
        EXPECT_EQ(GetFocus(), expectedFocus) << "focus in " << IdName(c.focus);
        EXPECT_EQ(Text(box), c.textAfter) << "trimmed, and no line break typed";
        EXPECT_EQ(beeps, c.expectedBeeps);
        // A row without guidance moved the focus into the next number box, whose own guidance must
        // show and whose text Enter must leave selected whole.
        if (c.guidance != nullptr) {
            EXPECT_EQ(Guidance(), W(c.guidance));
        } else {
            EXPECT_EQ(Guidance(), W(c.focus == ui::IDC_FIRST ? "行番号の始まりを ６桁以内で入力してください。"
                                                             : "行番号の増分値を ６桁以内で入力してください。"));
            EXPECT_TRUE(WholeTextSelected(expectedFocus)) << "a field entered by Enter has its text selected";
        }
    }
    // Restores the normal attribute before the scratch folder goes out of scope.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A number field takes digits: a decimal point or a letter typed there is refused with the
// reason in the guidance line, not dropped without a word, and what is typed after it goes
// on where the caret was.
TEST_F(Keys, ACharacterThatIsNoDigitIsRefusedWithItsReason) {
    struct Case {
        int box;
        const wchar_t* typed;
        const wchar_t* textAfter;
        const char* guidance;
        int expectedBeeps;
    };
    // Typed key by key: a refused character is dropped with a beep and its reason in the guidance
    // line, while digits alone, as "12", keep the box's plain guidance and give no beep.
    const Case cases[] = {
        {ui::IDC_FIRST, L"7.", L"7", "行番号の始まりは\"整数\"で入力してください。", 1},
        {ui::IDC_STEP, L"1a", L"1", "行番号の増分値は\"数字\"で入力してください。", 1},
        {ui::IDC_DIGITS, L"2.", L"2", "行番号の桁数は\"整数\"で入力してください。", 1},
        {ui::IDC_FIRST, L"12", L"12", "行番号の始まりを ６桁以内で入力してください。", 0},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(IdName(c.box)) + " " + Utf8(c.typed));
        // Each row starts from an empty, freshly focused box.
        const HWND box = FocusWithText(c.box, L"");
        beeps = 0;
        TypeText(c.typed);
        // Pumps so that the guidance update caused by the refused key has landed before it is
        // read.
        PumpPending();
        EXPECT_EQ(Text(box), c.textAfter);
        EXPECT_EQ(Guidance(), W(c.guidance));
        EXPECT_EQ(beeps, c.expectedBeeps);
        EXPECT_EQ(GetFocus(), box);
    }
    // The digits typed after a refused point go on after the 7, replacing nothing.
    const HWND start = FocusWithText(ui::IDC_FIRST, L"");
    TypeText(L"7.25");
    PumpPending();
    EXPECT_EQ(Text(start), L"725");
    EXPECT_EQ(Guidance(), W("行番号の始まりは\"整数\"で入力してください。"));
}

TEST_F(Keys, EnterInThePathMovesToTheRemoveButtonWhenAddIsDisabled) {
    ScratchFolder folder;
    const std::wstring file = folder / L"memo.txt";
    WriteBytes(file, "a\r\n");
    // In remove mode the add button is disabled, so Enter in a valid path has to skip it and land
    // on the remove button.
    request_.mode = settings::RunMode::Remove;
    Open();
    FocusWithText(ui::IDC_PATH, file);
    Press(VK_RETURN);
    EXPECT_EQ(GetFocus(), Control(ui::IDC_REMOVE));
}

TEST_F(Keys, EnterOnAButtonClicksIt) {
    Open();
    // The path is emptied so that the add button's check fails and hands the focus back to the
    // path box with its message.
    SetWindowTextW(Control(ui::IDC_PATH), L"");
    SetFocus(Control(ui::IDC_ADD));
    PumpPending();
    Press(VK_RETURN);
    EXPECT_EQ(GetFocus(), Control(ui::IDC_PATH)) << "the add button checked the path";
    EXPECT_EQ(Guidance(), W("ファイルのパスは\"必ず\"入力してください。"));
    // Second half: Enter on the exit button must close the window.
    SetFocus(Control(ui::IDC_EXIT));
    PumpPending();
    Press(VK_RETURN);
    EXPECT_TRUE(!ui::IsMainWindowOpen()) << "the exit button closed the window";
}

TEST_F(Keys, EscEndsTheWindowFromEveryKindOfControl) {
    for (const int id : {ui::IDC_PATH, ui::IDC_STEP, ui::IDC_ADD, ui::IDC_EXIT}) {
        SCOPED_TRACE(IdName(id));
        // A fresh window each round, since the Esc of the previous round destroyed it.
        ui::MainDialog& dialog = Open();
        const HWND window = dialog.Handle();
        SetFocus(Control(id));
        PumpPending();
        Press(VK_ESCAPE);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(!ui::IsMainWindowOpen());
    }
}

TEST_F(Keys, DeleteAtTheEndTakesTheLastCharacterElsewhereAsUsual) {
    struct Case {
        int box;
        const wchar_t* text;
        DWORD from, to;
        bool shift;
        const wchar_t* after;
    };
    // Rows give the box, its text, the selection set before the key, whether Shift is held, and
    // the text left. A caret at the end removes the character before it ("123" at 3 gives "12"), a
    // caret elsewhere removes the one after it ("123" at 1 gives "13"), and a selection goes
    // whole.
    const Case cases[] = {
        {ui::IDC_FIRST, L"123", 3, 3, false, L"12"},
        {ui::IDC_PATH, L"abc", 3, 3, false, L"ab"},
        {ui::IDC_FIRST, L"123", 1, 1, false, L"13"},
        {ui::IDC_FIRST, L"123", 0, 0, false, L"23"},
        {ui::IDC_FIRST, L"", 0, 0, false, L""},
        {ui::IDC_FIRST, L"123", 0, 3, false, L""},
        {ui::IDC_FIRST, L"123", 1, 2, false, L"13"},
        // Shift+Delete with nothing selected takes the character before the caret.
        {ui::IDC_PATH, L"abc", 3, 3, true, L"ab"},
        // A character of two units goes whole.
        {ui::IDC_PATH, L"ab\U0001F600", 4, 4, false, L"ab"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
        // The text and focus are set first, then the selection, because focusing may change the
        // selection.
        const HWND box = FocusWithText(c.box, c.text);
        SendMessageW(box, EM_SETSEL, c.from, c.to);
        if (c.shift) {
            PressWith(VK_SHIFT, VK_DELETE);
        } else {
            Press(VK_DELETE);
        }
        EXPECT_EQ(Text(box), c.after);
    }
}

TEST_F(Keys, NoKeyPutsALineBreakOrTabIntoABox) {
    Open();
    for (const int id : {ui::IDC_PATH, ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP}) {
        SCOPED_TRACE(IdName(id));
        const HWND box = FocusWithText(id, L"");
        TypeText(L"12");
        // Ctrl+Enter and Ctrl+J are tried because they are keys that can put a line break into a
        // multiline edit.
        PressWith(VK_CONTROL, VK_RETURN);
        PressWith(VK_CONTROL, 'J');
        // The focus is set back after the keys and after the typed text, since Enter or Tab among
        // them may move it to another control.
        SetFocus(box);
        PumpPending();
        TypeText(L"\t3\r\n");
        SetFocus(box);
        PumpPending();
        // One line and no CR, LF or tab character, whatever the keys did to the value itself.
        EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 1);
        const std::wstring text = Text(box);
        EXPECT_EQ(text.find_first_of(L"\r\n\t"), std::wstring::npos) << Utf8(text);
    }
}

TEST_F(Keys, AClickLeavesTheCaretWhereItFellWhileTabSelectsTheWholeText) {
    struct Case {
        int box;
        int before;  // the control before it in tab order
        const char* guidance;
    };
    const Case cases[] = {
        {ui::IDC_PATH, ui::IDC_EXIT, "ファイルのパスを ２５０桁以内で入力してください。"},
        {ui::IDC_DIGITS, ui::IDC_REMOVE, "行番号の桁数を ２桁以内で入力してください。"},
        {ui::IDC_FIRST, ui::IDC_DIGITS, "行番号の始まりを ６桁以内で入力してください。"},
        {ui::IDC_STEP, ui::IDC_FIRST, "行番号の増分値を ６桁以内で入力してください。"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(IdName(c.box));
        const HWND box = Control(c.box);
        SetWindowTextW(box, L"1234");
        // Parked on the save button, so both the click and the later Tab bring the focus into the
        // box from outside.
        SetFocus(Control(ui::IDC_SAVE));
        PumpPending();
        RECT area;
        GetWindowRect(box, &area);
        // Left edge of the box: before the text, whether it is aligned left or right.
        ClickAt({area.left + 5, area.top + 10});
        ASSERT_EQ(GetFocus(), box);
        const auto [from, to] = Selection(box);
        EXPECT_EQ(from, to) << "nothing selected after a click";
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(Guidance(), W(c.guidance));

        // Entering the box by Tab from the control before it in tab order must select the whole
        // text, unlike the click above.
        SetFocus(Control(c.before));
        PumpPending();
        Press(VK_TAB);
        ASSERT_EQ(GetFocus(), box);
        EXPECT_TRUE(WholeTextSelected(box));
        EXPECT_EQ(Guidance(), W(c.guidance));
    }
}

TEST_F(Keys, TheWindowItselfHandsTheFocusToTheFirstField) {
    ui::MainDialog& dialog = Open();
    SetWindowTextW(Control(ui::IDC_PATH), L"abc");
    // Focusing the dialog window itself must pass the focus on to the path box with its whole text
    // selected.
    SetFocus(dialog.Handle());
    PumpPending();
    EXPECT_EQ(GetFocus(), Control(ui::IDC_PATH));
    EXPECT_TRUE(WholeTextSelected(Control(ui::IDC_PATH)));
}

TEST_F(Keys, PastingKeepsABoxToOneLineAndToItsLength) {
    struct Case {
        const wchar_t* clipboard;
        const wchar_t* after;
    };
    // 300 characters, more than the path box's 250-character limit, so the paste is cut to 250.
    const std::wstring longText(300, L'x');
    // A clipboard with a line break pastes only its first line, whether the break is CR LF or LF
    // alone; a nullptr result means 250 x's are expected.
    const Case cases[] = {
        {L"C:\\memo.txt\r\n", L"C:\\memo.txt"},
        {L"first\r\nsecond", L"first"},
        {L"one\ntwo", L"one"},
        {longText.c_str(), nullptr},
    };
    Open();
    // Both paste shortcuts go through the same cases.
    for (const bool shiftInsert : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Utf8(c.clipboard).substr(0, 20) + (shiftInsert ? " Shift+Insert" : " Ctrl+V"));
            const HWND box = FocusWithText(ui::IDC_PATH, L"");
            SetClipboard(c.clipboard);
            if (shiftInsert) {
                PressWith(VK_SHIFT, VK_INSERT);
            } else {
                PressWith(VK_CONTROL, 'V');
            }
            EXPECT_EQ(Text(box), c.after != nullptr ? std::wstring(c.after) : std::wstring(250, L'x'));
            EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 1);
        }
    }
}
