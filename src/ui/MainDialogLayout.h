#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// The controls of the main window as data, one row per control in tab order: the dialog
// template is built from it and the window knows each control by its id only. Positions and
// sizes are pixels at 96 dots per inch, scaled to the screen's.

// The control ids. The exit button is the dialog's cancel button, so Esc clicks it.
enum ControlId : int {
    IDC_EXIT = 2,  // IDCANCEL
    IDC_PATH = 100,
    IDC_ADD,
    IDC_REMOVE,
    IDC_DIGITS_LABEL,
    IDC_DIGITS,
    IDC_FIRST_LABEL,
    IDC_FIRST,
    IDC_STEP_LABEL,
    IDC_STEP,
    IDC_SAVE,
    IDC_PANEL,
    IDC_GUIDANCE,
};

enum class ControlKind { TextBox, CommandButton, Label };

// The type name by which the guidance line tells a control's kind.
std::string_view TypeName(ControlKind kind);

struct ControlRow {
    int Id = 0;
    ControlKind Kind{};
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string_view Caption;  // UTF-8
    std::string_view Tip;      // the tooltip, and what the guidance line names
    int MaxLength = 0;         // text boxes: most characters the user can type
    bool RightAligned = false;
    bool HorizontalScrollBar = false;
    bool ImeClosedAtFocus = false;  // the input method is closed at focus; the user may open it
    bool ImeDisabled = false;       // no input method at all
    bool DigitsOnly = false;
    bool Panel = false;     // the sunken panel on the tooltip colour
    bool Guidance = false;  // the line that tells what the focused control takes
};

inline constexpr std::string_view kMainTitle = "Zorvek";
inline constexpr int kClientWidth = 350;  // pixels at 96 dots per inch
inline constexpr int kClientHeight = 185;
inline constexpr std::string_view kFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kBoxFontCentiPoints = 975;  // bold, in the text boxes
inline constexpr int kFontCentiPoints = 900;     // every other control
inline constexpr uint8_t kShiftJisCharset = 128;

std::span<const ControlRow> MainLayout();
// The row of a control id, or none.
const ControlRow* RowOf(int id);
bool IsNumberField(int id);

}  // namespace ui
