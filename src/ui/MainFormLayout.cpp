/*
 * Builds the main form's layout as a table of 13 rows of ControlLayout, one per control, from
 * helpers that fill each kind's fixed size, font and flags. PathBox, Panel and Guidance take a
 * finished row and add flags to it. MainFormLayout exposes the table read-only.
 */
#include "ui/MainFormLayout.h"

#include <array>

namespace {

using enum ControlKind;

ControlLayout Box(std::string_view name, int32_t left, int32_t top, int32_t width, int32_t height, std::string_view tip,
                  int32_t maxLength, TextAlign align, bool hScroll, ImeMode ime) {
    // Every box and label gets index -1; only Button sets another index, taken from its FuncButton
    // value.
    return {name, -1, TextBox, left, top, width, height, {}, tip, maxLength, align, hScroll, ime, ControlFont::Box};
}

ControlLayout Button(FuncButton index, int32_t top, std::string_view caption) {
    // All four buttons share the name cmdFunc, left 3540 and size 1575 by 375, and differ only in
    // index, top and caption.
    ControlLayout row{"cmdFunc", static_cast<int16_t>(index), CommandButton, 3540, top, 1575, 375, caption, {}};
    // Only the Exit row is marked as the cancel button.
    row.CancelButton = index == FuncButton::Exit;
    return row;
}

ControlLayout Text(std::string_view name, int32_t left, int32_t top, int32_t width, int32_t height,
                   std::string_view caption, std::string_view tip = {}) {
    return {name, -1, Label, left, top, width, height, caption, tip};
}

// These modifiers take a row by value and return it changed, so they wrap any helper's result, as
// Panel and Guidance wrap Text.
ControlLayout PathBox(ControlLayout row) {
    row.AcceptsFiles = true;
    return row;
}

// The panel the guidance line lies on.
ControlLayout Panel(ControlLayout row) {
    row.Edge = ControlEdge::Static;
    row.BackColor = kColorInfoBack;
    return row;
}

// The guidance line lies 120 in from each side of the panel across (240 to 4995 against 120 to
// 5115) and 60 in from top and bottom (2400 to 2595 against 2340 to 2655).
ControlLayout Guidance(ControlLayout row) {
    row.Transparent = true;
    row.GuidanceLine = true;
    return row;
}

const std::array<ControlLayout, 13> kLayout = {
    PathBox(Box("txtFile", 120, 120, 4995, 555, "ファイルのパス", 250, TextAlign::Left, true, ImeMode::Off)),
    Button(FuncButton::AddNumbers, 780, "行番号追加"),
    Button(FuncButton::RemoveNumbers, 1140, "行番号削除"),
    Text("Label3", 300, 1020, 1080, 180, "行番号の桁数"),
    Box("txtLen", 1740, 960, 1335, 315, "行番号の桁数", 2, TextAlign::Right, false, ImeMode::Disable),
    Text("Label4", 300, 1440, 1200, 180, "行番号の始まり"),
    Box("txtStart", 1740, 1380, 1335, 315, "行番号の始まり", 6, TextAlign::Right, false, ImeMode::Disable),
    Text("Label5", 300, 1860, 1260, 180, "行番号の増分値"),
    Box("txtPitch", 1740, 1800, 1335, 315, "行番号の増分値", 6, TextAlign::Right, false, ImeMode::Disable),
    Button(FuncButton::SaveOptions, 1500, "オプションの保存"),
    Button(FuncButton::Exit, 1860, "終了"),
    Panel(Text("Label1", 120, 2340, 4995, 315, {}, "メッセージ")),
    Guidance(Text("lblTip", 240, 2400, 4755, 195, {}, "メッセージ")),
};

}  // namespace

// The span views the namespace-scope table, so it stays valid for the whole run of the program.
std::span<const ControlLayout> MainFormLayout() { return kLayout; }
