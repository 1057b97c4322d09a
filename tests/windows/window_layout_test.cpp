/*
 * Checks the main window against a fixed design on a 96 dpi screen: frame style and client size,
 * each child's class, position, caption and tooltip, the names screen readers get, the edit boxes'
 * styles, limits, font and input method, the one-pixel text inset, tab order per run mode, how
 * fields are filled from the run request, and how the guidance line is painted over its panel.
 * Tests set request_ before calling Open, and tests that open several windows destroy each before
 * opening the next. The last test works outside the fixture and reads the icon resources straight
 * from the built program.
 */
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imm.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "ui/IconResource.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialogLayout_win.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

class Layout : public WindowTest {};

// One row of the expected layout; a nullptr caption is not checked, while an empty caption must
// match exactly, as for the panel.
struct ExpectedControl {
    int id;
    const wchar_t* windowClass;
    RECT pixels;  // left, top, right, bottom in the client area at 96 dpi
    const wchar_t* caption;
    const wchar_t* toolTip;  // nullptr: none
};

// The layout at 15 twips per pixel.
const ExpectedControl kControls[] = {
    {ui::IDC_PATH, L"Edit", {8, 8, 341, 45}, nullptr, L"ファイルのパス"},
    {ui::IDC_ADD, L"Button", {236, 52, 341, 77}, L"行番号追加", nullptr},
    {ui::IDC_REMOVE, L"Button", {236, 76, 341, 101}, L"行番号削除", nullptr},
    {ui::IDC_DIGITS_LABEL, L"Static", {20, 68, 92, 80}, L"行番号の桁数", nullptr},
    {ui::IDC_DIGITS, L"Edit", {116, 64, 205, 85}, nullptr, L"行番号の桁数"},
    {ui::IDC_FIRST_LABEL, L"Static", {20, 96, 100, 108}, L"行番号の始まり", nullptr},
    {ui::IDC_FIRST, L"Edit", {116, 92, 205, 113}, nullptr, L"行番号の始まり"},
    {ui::IDC_STEP_LABEL, L"Static", {20, 124, 104, 136}, L"行番号の増分値", nullptr},
    {ui::IDC_STEP, L"Edit", {116, 120, 205, 141}, nullptr, L"行番号の増分値"},
    {ui::IDC_SAVE, L"Button", {236, 100, 341, 125}, L"オプションの保存", nullptr},
    {ui::IDC_EXIT, L"Button", {236, 124, 341, 149}, L"終了", nullptr},
    {ui::IDC_PANEL, L"Static", {8, 156, 341, 177}, L"", L"メッセージ"},
    {ui::IDC_GUIDANCE, L"Static", {16, 160, 333, 173}, nullptr, L"メッセージ"},  // shows the guidance
};

// Looks up the tool registered with the dialog as owner and the control's handle as its id; a
// control with no tool leaves the zeroed buffer empty, so the result is "". The 128 sent with the
// message is the buffer size in characters.
std::wstring ToolTipOf(HWND toolTips, HWND owner, HWND control) {
    wchar_t text[128] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(toolTips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    return text;
}

}  // namespace

TEST_F(Layout, WindowFrameTitleAndClientSize) {
    ui::MainDialog& dialog = Open();
    // Every pixel expectation in this file assumes 96 dpi, so a different screen stops here
    // instead of failing each rectangle.
    ASSERT_EQ(dialog.Dpi(), 96) << "these tests expect a screen of 96 dpi";
    EXPECT_EQ(Text(dialog.Handle()), L"Zorvek");
    RECT client;
    GetClientRect(dialog.Handle(), &client);
    EXPECT_EQ(client.right, 350);
    EXPECT_EQ(client.bottom, 185);

    // A fixed-size top-level window with a close box only: no sizing frame, no minimise or
    // maximise box, no owner and no parent.
    const auto style = static_cast<DWORD>(GetWindowLongW(dialog.Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "close box";
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetWindow(dialog.Handle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetParent(dialog.Handle()), nullptr);
}

TEST_F(Layout, EveryControlIsARealChildWithItsPlaceCaptionAndToolTip) {
    ui::MainDialog& dialog = Open();
    ASSERT_NE(dialog.ToolTips(), nullptr);
    for (const ExpectedControl& expected : kControls) {
        SCOPED_TRACE(IdName(expected.id));
        const HWND control = Control(expected.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), dialog.Handle());
        EXPECT_EQ(ClassName(control), expected.windowClass);
        // Compared edge by edge so that a failure names the edge that is off.
        const RECT rect = RectInParentClient(control);
        EXPECT_EQ(rect.left, expected.pixels.left);
        EXPECT_EQ(rect.top, expected.pixels.top);
        EXPECT_EQ(rect.right, expected.pixels.right);
        EXPECT_EQ(rect.bottom, expected.pixels.bottom);
        if (expected.caption != nullptr) {
            EXPECT_EQ(Text(control), expected.caption);
        }
        // A control without a tooltip must give an empty string, not merely some text.
        EXPECT_EQ(ToolTipOf(dialog.ToolTips(), dialog.Handle(), control), expected.toolTip ? expected.toolTip : L"");
    }
}

// The name a screen reader reads for each control, asked of Active Accessibility: a box is
// named by the label just before it, the path box by one that is not shown.
TEST_F(Layout, ScreenReadersNameEveryControl) {
    // Active Accessibility works through COM, so the thread initialises COM before asking for
    // accessible objects; CoUninitialize at the end balances this call.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Open();
    const struct {
        int id;
        const wchar_t* accessibleName;
    } cases[] = {{ui::IDC_PATH, L"ファイルのパス"},   {ui::IDC_DIGITS, L"行番号の桁数"},
                 {ui::IDC_FIRST, L"行番号の始まり"},  {ui::IDC_STEP, L"行番号の増分値"},
                 {ui::IDC_ADD, L"行番号追加"},        {ui::IDC_REMOVE, L"行番号削除"},
                 {ui::IDC_SAVE, L"オプションの保存"}, {ui::IDC_EXIT, L"終了"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(IdName(c.id));
        IAccessible* accessible = nullptr;
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(Control(c.id), OBJID_CLIENT, IID_IAccessible,
                                                         reinterpret_cast<void**>(&accessible))));
        // CHILDID_SELF asks for the name of the control itself rather than of one of its child
        // elements.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), c.accessibleName);
        // The BSTR returned by get_accName belongs to the caller; SysFreeString also accepts
        // nullptr when no name came back.
        SysFreeString(name);
        accessible->Release();
    }
    // The path box has no visible label, so its accessible name has to come from a hidden static
    // just before it in the window order.
    const HWND pathLabel = GetWindow(Control(ui::IDC_PATH), GW_HWNDPREV);
    EXPECT_EQ(ClassName(pathLabel), L"Static");
    EXPECT_FALSE(IsWindowVisible(pathLabel)) << "no pixel of the window changes";
    CoUninitialize();
}

TEST_F(Layout, TextBoxesAreMultiLineEditsWithLimitsAlignmentAndFont) {
    struct Box {
        int id;
        int limit;
        bool numberOnly;
        bool right;
        bool hScroll;
    };
    // Number boxes are right-aligned, take only digits and have no horizontal scroll bar; the path
    // box scrolls sideways and takes 250 characters.
    const Box boxes[] = {
        {ui::IDC_PATH, 250, false, false, true},
        {ui::IDC_DIGITS, 2, true, true, false},
        {ui::IDC_FIRST, 6, true, true, false},
        {ui::IDC_STEP, 6, true, true, false},
    };
    Open();
    for (const Box& box : boxes) {
        SCOPED_TRACE(IdName(box.id));
        const HWND edit = Control(box.id);
        const auto style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
        EXPECT_TRUE(style & ES_MULTILINE);
        EXPECT_EQ((style & ES_NUMBER) != 0, box.numberOnly);
        EXPECT_EQ((style & ES_RIGHT) != 0, box.right);
        EXPECT_EQ((style & WS_HSCROLL) != 0, box.hScroll);
        EXPECT_TRUE(style & WS_TABSTOP);
        // The limit applies to typing only; text set by the program may be longer, as a later test
        // shows.
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), box.limit);

        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_STREQ(font.lfFaceName, L"ＭＳ Ｐゴシック");
        // 9.75 × 96 / 72 = 13 pixels; the minus sign asks for the character height rather than the
        // cell height.
        EXPECT_EQ(font.lfHeight, -13) << "9.75 point at 96 dpi";
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    }
}

TEST_F(Layout, NumberBoxesHaveNoInputMethodAndThePathBoxStartsWithItClosed) {
    Open();
    for (const int id : {ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP}) {
        // A null context means the number boxes have no input method; a context returned anyway is
        // still released.
        const HIMC context = ImmGetContext(Control(id));
        EXPECT_EQ(context, nullptr) << IdName(id);
        if (context != nullptr) ImmReleaseContext(Control(id), context);
    }
    const HWND path = Control(ui::IDC_PATH);
    // The path box gets the focus first, so its input method is read in the state it has when
    // typing starts.
    SetFocus(path);
    PumpPending();
    const HIMC context = ImmGetContext(path);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(ImmGetOpenStatus(context));
    ImmReleaseContext(path, context);
}

TEST_F(Layout, TheTextOfEveryBoxIsInsetByOnePixel) {
    Open();
    for (const int id : {ui::IDC_PATH, ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP}) {
        SCOPED_TRACE(IdName(id));
        const HWND edit = Control(id);
        RECT left, whole, client;
        // The formatting rectangle as the window left it.
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&left));
        // The control fits its own border and margins into any rectangle it is given, so
        // compare with what it makes of its client area less one pixel, and of all of it.
        GetClientRect(edit, &client);
        // First reference: what the control makes of its whole client area.
        SendMessageW(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&whole));
        RECT inset = client;
        InflateRect(&inset, -1, -1);
        // Second reference: the client area less one pixel on each side; the window's own
        // rectangle must equal this one and sit exactly one pixel in from the first reference on
        // the left and on the right.
        SendMessageW(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&inset));
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inset));
        EXPECT_TRUE(EqualRect(&left, &inset));
        EXPECT_FALSE(EqualRect(&left, &whole));
        EXPECT_EQ(left.left, whole.left + 1);
        EXPECT_EQ(left.right, whole.right - 1);
    }
}

TEST_F(Layout, TabMovesThroughTheTabOrderSkippingLabelsAndDisabledButtons) {
    struct Case {
        const char* what;
        settings::RunMode mode;
        std::vector<int> order;
    };
    // With no mode, Tab from the path visits every button and box and wraps back to the path; in
    // add or remove mode the other mode's button is disabled and skipped, so the path leads to the
    // enabled button and then straight to the digits box.
    const Case cases[] = {
        {"no mode",
         settings::RunMode::None,
         {ui::IDC_ADD, ui::IDC_REMOVE, ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP, ui::IDC_SAVE, ui::IDC_EXIT,
          ui::IDC_PATH}},
        {"add", settings::RunMode::Add, {ui::IDC_ADD, ui::IDC_DIGITS}},
        {"remove", settings::RunMode::Remove, {ui::IDC_REMOVE, ui::IDC_DIGITS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request_.mode = c.mode;
        ui::MainDialog& dialog = Open();
        ASSERT_EQ(GetFocus(), Control(ui::IDC_PATH)) << "the first control takes the focus";
        for (const int id : c.order) {
            Press(VK_TAB);
            EXPECT_EQ(GetFocus(), Control(id)) << IdName(id);
        }
        // Shift+Tab goes back.
        SetFocus(Control(ui::IDC_DIGITS));
        PumpPending();
        Press(VK_TAB, true);
        // In no mode both buttons are enabled and remove comes just before the digits box, so the
        // expected button is remove in every mode but Add.
        EXPECT_EQ(GetFocus(), Control(c.mode == settings::RunMode::Add ? ui::IDC_ADD : ui::IDC_REMOVE));
        // No tab character ever lands in a box.
        EXPECT_EQ(Text(Control(ui::IDC_PATH)).find(L'\t'), std::wstring::npos);
        EXPECT_EQ(Text(Control(ui::IDC_DIGITS)).find(L'\t'), std::wstring::npos);
        // Destroyed so that the next round opens its own window with the next mode.
        dialog.Destroy();
    }
}

TEST_F(Layout, ARunModeDisablesTheOtherModesButton) {
    struct Case {
        const char* what;
        settings::RunMode mode;
        bool addEnabled, removeEnabled;
    };
    const Case cases[] = {
        {"add", settings::RunMode::Add, true, false},
        {"remove", settings::RunMode::Remove, false, true},
        {"no mode", settings::RunMode::None, true, true},
        // The command line's option letters count in upper case only: these open the window
        // with no mode.
        {"option s", settings::ModeOfOption("s"), true, true},
        {"option X", settings::ModeOfOption("X"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request_.mode = c.mode;
        ui::MainDialog& dialog = Open();
        EXPECT_EQ(IsWindowEnabled(Control(ui::IDC_ADD)) != FALSE, c.addEnabled);
        EXPECT_EQ(IsWindowEnabled(Control(ui::IDC_REMOVE)) != FALSE, c.removeEnabled);
        // Save and exit stay enabled whatever the mode.
        EXPECT_TRUE(IsWindowEnabled(Control(ui::IDC_SAVE)));
        EXPECT_TRUE(IsWindowEnabled(Control(ui::IDC_EXIT)));
        dialog.Destroy();
    }
}

TEST_F(Layout, FieldsAreFilledFromTheRunSettings) {
    // A path with non-ASCII characters checks its conversion into the box's wide text.
    request_.path = "C:\\文書\\メモ.txt";
    request_.digits = 18;
    // A whole number shows with no separator and no trailing zeros, as "100".
    request_.first = base::FixedPoint::FromWhole(100);
    request_.step = base::FixedPoint{15000};  // 1.5
    Open();
    EXPECT_EQ(Text(Control(ui::IDC_PATH)), L"C:\\文書\\メモ.txt");
    EXPECT_EQ(Text(Control(ui::IDC_DIGITS)), L"18");
    EXPECT_EQ(Text(Control(ui::IDC_FIRST)), L"100");
    EXPECT_EQ(Text(Control(ui::IDC_STEP)), L"1.5");  // the locale's separator
}

TEST_F(Layout, NegativeDigitCountIsShownWithItsSign) {
    // The window shows the stored value as it is, sign included, without clamping it to a valid
    // range.
    request_.digits = -3;
    Open();
    EXPECT_EQ(Text(Control(ui::IDC_DIGITS)), L"-3");
}

TEST_F(Layout, APathLongerThanTheLimitIsShownWholeAndOnlyTypingIsLimited) {
    // 300 characters in all, past the 250-character limit; the whole path must still show.
    const std::string longPath = "C:\\" + std::string(297, 'a');
    request_.path = longPath;
    Open();
    const HWND path = Control(ui::IDC_PATH);
    EXPECT_EQ(Text(path), std::wstring(longPath.begin(), longPath.end()));
    SendMessageW(path, EM_SETSEL, 0, -1);
    SendMessageW(path, WM_CHAR, L'x', 0);  // typing over the selection works
    EXPECT_EQ(Text(path), L"x");
}

TEST_F(Layout, AHugePathStillOpensAUsableWindow) {
    // 40000 characters, far over the limit, must neither stop the window from opening nor break
    // Tab.
    request_.path = std::string(40000, 'b');
    ui::MainDialog& dialog = Open();
    EXPECT_EQ(Text(Control(ui::IDC_PATH)).size(), 40000u);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Control(ui::IDC_ADD));
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
}

TEST_F(Layout, GuidanceLineLiesInFrontOfItsPanelOnTheToolTipBackground) {
    ui::MainDialog& dialog = Open();
    const HWND panel = Control(ui::IDC_PANEL);
    const HWND tip = Control(ui::IDC_GUIDANCE);
    // Above in the stacking order: the panel comes after the guidance line.
    bool panelBelow = false;
    // Walks the windows after the guidance line in z-order; finding the panel there means the
    // panel lies below, so the guidance line draws on top of it.
    for (HWND w = GetWindow(tip, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) panelBelow |= w == panel;
    EXPECT_TRUE(panelBelow);

    // What the dialog tells the labels to paint with.
    HDC dc = CreateCompatibleDC(nullptr);
    // The panel is given a brush in the tooltip background colour, while the guidance line gets
    // the null brush and a transparent text background, so the panel shows through behind its
    // text.
    const auto panelBrush = reinterpret_cast<HBRUSH>(SendMessageW(
        dialog.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(panel)));
    LOGBRUSH brush{};
    ASSERT_TRUE(GetObjectW(panelBrush, sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_INFOBK));
    const auto tipBrush = reinterpret_cast<HBRUSH>(
        SendMessageW(dialog.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(tip)));
    EXPECT_EQ(tipBrush, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteDC(dc);
    EXPECT_TRUE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "framed";
}

// Every size Windows asks for (title bar, taskbar, Explorer's views) has an image of its own
// in 32-bit colour, and the system decodes it at that size.
TEST(Icon, TheProgramCarriesAnImageDrawnForEachSize) {
    // The program under test is named by an environment variable; without it the test stops here.
    const char* exe = getenv("ZORVEK_EXE");
    ASSERT_NE(exe, nullptr);
    // Loaded as data only, so its resources can be read without running any of its code.
    const HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << exe;
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_APP), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    // The group directory starts with three WORDs (reserved, type, count), so the count sits at
    // byte 4 and the 14-byte entries begin at byte 6.
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        // width, height (0 for 256), colours, reserved, planes, bit count, bytes, id
        const BYTE* entry = directory + 6 + 14 * i;
        // A width byte of 0 stands for 256, since a byte holds at most 255; the height must match,
        // so every image is square.
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[0], entry[1]);
        // The bit count is the WORD at offset 6 of an entry, after width, height, colour count,
        // reserved and planes.
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32) << "bits per pixel at " << sizes.back();
    }
    // Exactly these six sizes, in the order the directory stores them.
    EXPECT_THAT(sizes, ::testing::ElementsAre(16, 20, 24, 32, 48, 256));
    for (const int size : sizes) {
        SCOPED_TRACE(size);
        // Asks the system which image it would pick for this size and decodes that image; width
        // and height of 0 without LR_DEFAULTSIZE keep the image's own size, so for 20 the picked
        // image must be 20 by 20 and not a 16 or 24 image.
        const int id = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(directory), TRUE, size, size, LR_DEFAULTCOLOR);
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(image, nullptr);
        const auto icon =
            CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(module, image))),
                                     SizeofResource(module, image), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "the image decodes";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size) << "the image chosen for this size is drawn at it";
        EXPECT_EQ(bitmap.bmHeight, size);
        // GetIconInfo hands back both bitmaps for the caller to delete, in addition to the icon
        // itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
