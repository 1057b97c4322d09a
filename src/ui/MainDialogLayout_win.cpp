#include "ui/MainDialogLayout_win.h"

#include <array>

#include "platform/WinText_win.h"

namespace ui {

namespace {

using enum ControlClass;
// Multi-line, so that the text can be inset (EM_SETRECT); the window keeps it to one line.
constexpr DWORD kBox = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL;
constexpr DWORD kNumberBox = kBox | ES_RIGHT | ES_NUMBER;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;  // it tells its focus
constexpr DWORD kHiddenLabel = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kLabel = WS_VISIBLE | kHiddenLabel | SS_NOTIFY;  // the tooltip sees the pointer

constexpr std::array<ControlRow, 14> kLayout{{
    // Each label comes just before its box, where a screen reader finds the box's name; the
    // path box has none on the screen.
    {IDC_PATH_LABEL, Static, kHiddenLabel, 0, 8, 8, 333, 37, "ファイルのパス", {}, 0},
    {IDC_PATH, Edit, kBox | WS_HSCROLL, WS_EX_CLIENTEDGE, 8, 8, 333, 37, {}, "ファイルのパス", 250},
    {IDC_ADD, Button, kButton, 0, 236, 52, 105, 25, "行番号追加", {}, 0},
    {IDC_REMOVE, Button, kButton, 0, 236, 76, 105, 25, "行番号削除", {}, 0},
    {IDC_DIGITS_LABEL, Static, kLabel, 0, 20, 68, 72, 12, "行番号の桁数", {}, 0},
    {IDC_DIGITS, Edit, kNumberBox, WS_EX_CLIENTEDGE, 116, 64, 89, 21, {}, "行番号の桁数", 2},
    {IDC_FIRST_LABEL, Static, kLabel, 0, 20, 96, 80, 12, "行番号の始まり", {}, 0},
    {IDC_FIRST, Edit, kNumberBox, WS_EX_CLIENTEDGE, 116, 92, 89, 21, {}, "行番号の始まり", 6},
    {IDC_STEP_LABEL, Static, kLabel, 0, 20, 124, 84, 12, "行番号の増分値", {}, 0},
    {IDC_STEP, Edit, kNumberBox, WS_EX_CLIENTEDGE, 116, 120, 89, 21, {}, "行番号の増分値", 6},
    {IDC_SAVE, Button, kButton, 0, 236, 100, 105, 25, "オプションの保存", {}, 0},
    {IDC_EXIT, Button, kButton, 0, 236, 124, 105, 25, "終了", {}, 0},
    // A sunken panel on the tooltip colour, and on it the guidance line, with no background of
    // its own.
    {IDC_PANEL, Static, kLabel, WS_EX_STATICEDGE, 8, 156, 333, 21, {}, "メッセージ", 0},
    {IDC_GUIDANCE, Static, kLabel, WS_EX_TRANSPARENT, 16, 160, 317, 13, {}, "メッセージ", 0},
}};

}  // namespace

std::span<const ControlRow> MainLayout() { return kLayout; }

const ControlRow* RowOf(int id) {
    for (const ControlRow& row : kLayout) {
        if (row.Id == id) return &row;
    }
    return nullptr;
}

std::vector<WORD> MainDialogTemplate(const wchar_t* windowClass) {
    std::vector<WORD> out;
    const auto dword = [&out](DWORD value) { out.insert(out.end(), {LOWORD(value), HIWORD(value)}); };
    const auto text = [&out](std::wstring_view value) {
        out.insert(out.end(), value.begin(), value.end());
        out.push_back(0);
    };
    dword(WS_CAPTION | WS_SYSMENU);  // a fixed frame with the close box only
    dword(0);
    // The count of items, the system's default position (CW_USEDEFAULT), no size and no menu.
    out.insert(out.end(), {static_cast<WORD>(kLayout.size()), 0x8000, 0x8000, 0, 0, 0});
    text(windowClass);
    text(kMainTitle);
    for (const ControlRow& row : kLayout) {
        if (out.size() % 2 != 0) out.push_back(0);  // each item starts on a DWORD
        dword(WS_CHILD | row.Style);
        dword(row.ExStyle);
        out.insert(out.end(), {0, 0, 0, 0, static_cast<WORD>(row.Id), 0xFFFF, static_cast<WORD>(row.Class)});
        text(platform::Utf8ToWide(row.Caption));
        out.push_back(0);  // no creation data
    }
    return out;
}

}  // namespace ui
