/*
 * Describes the main window's controls as one compile-time table of 13 rows, each built by a small
 * helper that fills the shared size and flags of its kind. MainLayout hands out the whole table.
 * RowOf finds one row by control id, and IsNumberField names the three digit fields. TypeName
 * gives each kind's name.
 */
#include "ui/MainDialogLayout.h"

#include <array>

namespace ui {

// Each of the three listed kinds has its own name; any other value of ControlKind falls out of the
// switch and gets an empty view.
std::string_view TypeName(ControlKind kind) {
    switch (kind) {
        case ControlKind::TextBox:
            return "TextBox";
        case ControlKind::CommandButton:
            return "CommandButton";
        case ControlKind::Label:
            return "Label";
    }
    return {};
}

namespace {

using enum ControlKind;

// Every number box shares left 116, width 89 and height 21 and has no caption; only id, top, tip
// and the character limit differ, e.g. the digits box takes at most 2 characters.
constexpr ControlRow NumberBox(int id, int top, std::string_view tip, int maxLength) {
    ControlRow row{id, TextBox, 116, top, 89, 21, {}, tip, maxLength};
    row.RightAligned = row.ImeDisabled = row.DigitsOnly = true;
    return row;
}

constexpr ControlRow PathBox() {
    ControlRow row{IDC_PATH, TextBox, 8, 8, 333, 37, {}, "ファイルのパス", 250};
    row.HorizontalScrollBar = row.ImeClosedAtFocus = true;
    return row;
}

constexpr ControlRow Button(int id, int top, std::string_view caption) {
    return {id, CommandButton, 236, top, 105, 25, caption};
}

constexpr ControlRow Text(int id, int left, int top, int width, int height, std::string_view caption) {
    return {id, Label, left, top, width, height, caption};
}

constexpr ControlRow Panel() {
    ControlRow row{IDC_PANEL, Label, 8, 156, 333, 21, {}, "メッセージ"};
    row.Panel = true;
    return row;
}

// The guidance line lies inside the panel, 8 pixels in on each side across (16 and 317 wide
// against 8 and 333) and 4 in from top and bottom (160 and 13 tall against 156 and 21).
constexpr ControlRow Guidance() {
    ControlRow row{IDC_GUIDANCE, Label, 16, 160, 317, 13, {}, "メッセージ"};
    row.Guidance = true;
    return row;
}

// Each label comes just before its box: a screen reader names the box by it.
constexpr std::array<ControlRow, 13> kLayout = {
    PathBox(),
    Button(IDC_ADD, 52, "行番号追加"),
    Button(IDC_REMOVE, 76, "行番号削除"),
    Text(IDC_DIGITS_LABEL, 20, 68, 72, 12, "行番号の桁数"),
    NumberBox(IDC_DIGITS, 64, "行番号の桁数", 2),
    Text(IDC_FIRST_LABEL, 20, 96, 80, 12, "行番号の始まり"),
    NumberBox(IDC_FIRST, 92, "行番号の始まり", 6),
    Text(IDC_STEP_LABEL, 20, 124, 84, 12, "行番号の増分値"),
    NumberBox(IDC_STEP, 120, "行番号の増分値", 6),
    Button(IDC_SAVE, 100, "オプションの保存"),
    Button(IDC_EXIT, 124, "終了"),
    Panel(),
    Guidance(),
};

}  // namespace

std::span<const ControlRow> MainLayout() { return kLayout; }

// A linear scan of the 13 rows: the first row with the id is returned, and an id absent from the
// table gives nullptr.
const ControlRow* RowOf(int id) {
    for (const ControlRow& row : kLayout) {
        if (row.Id == id) return &row;
    }
    return nullptr;
}

bool IsNumberField(int id) { return id == IDC_DIGITS || id == IDC_FIRST || id == IDC_STEP; }

}  // namespace ui
