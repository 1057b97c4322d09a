#pragma once
#include <cstdint>
#include <string_view>

// A form's controls as data: one row per control, in tab order, each property a column, so
// that the window framework makes every control the same way and knows none by name.
// Positions and sizes in twips from the top-left corner of the client area.

enum class ControlKind { TextBox, CommandButton, Label };

// The type name by which the guidance line tells a control's kind.
std::string_view TypeName(ControlKind kind);

enum class TextAlign { Left, Right };
enum class ImeMode { NoControl, Off, Disable };  // Off: closed at focus, the user may open it
enum class ControlFont { Default, Box };
enum class ControlEdge { None, Static };  // Static: the thin sunken edge of a panel

// Colours in the windowing platform's values: the top bit set names a system colour by its
// index, otherwise the value is 0x00BBGGRR. The _win side holds the indexes to the real ones.
inline constexpr uint32_t kSystemColor = 0x80000000;
inline constexpr uint32_t kColorWindowText = kSystemColor | 8;   // COLOR_WINDOWTEXT
inline constexpr uint32_t kColorButtonFace = kSystemColor | 15;  // COLOR_BTNFACE
inline constexpr uint32_t kColorButtonText = kSystemColor | 18;  // COLOR_BTNTEXT
inline constexpr uint32_t kColorInfoBack = kSystemColor | 24;    // COLOR_INFOBK
inline constexpr uint32_t kColorRed = 0x0000FF;

struct ControlLayout {
    std::string_view Name;
    int16_t Index = -1;  // position in a control array; -1 outside one
    ControlKind Kind{};
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::string_view Caption;  // UTF-8
    std::string_view ToolTipText;
    int32_t MaxLength = 0;  // text boxes: most characters the user can enter; 0: no limit
    TextAlign Alignment = TextAlign::Left;
    bool HorizontalScrollBar = false;
    ImeMode Ime = ImeMode::NoControl;
    ControlFont Font = ControlFont::Default;
    ControlEdge Edge = ControlEdge::None;
    uint32_t BackColor = kColorButtonFace;  // labels
    // Labels: no background, drawn over the control it lies on, and kept in front of it.
    bool Transparent = false;
    bool GuidanceLine = false;  // the label that tells what the focused control takes
    bool CancelButton = false;  // the button Esc clicks from anywhere in the window
    bool AcceptsFiles = false;  // a file dropped on the window or on it is typed into it
};
