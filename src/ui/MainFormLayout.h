#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// The controls of MainForm as data: one row per control, in tab order. Positions and
// sizes in twips from the top-left corner of the client area.

enum class ControlKind { TextBox, CommandButton, Label };

// The type name by which the guidance line tells a control's kind.
std::string_view TypeName(ControlKind kind);

enum class TextAlign { Left, Right };
enum class ImeMode { NoControl, Off, Disable };  // Off: closed at focus, the user may open it
enum class ControlFont { Default, Box };

struct ControlLayout {
    std::string_view Name;
    int16_t Index = -1;  // position in a control array; -1 outside one
    ControlKind Kind{};
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::string_view Caption;  // UTF-8
    std::string_view ToolTipText;
    int32_t MaxLength = 0;
    TextAlign Alignment = TextAlign::Left;
    bool HorizontalScrollBar = false;
    ImeMode Ime = ImeMode::NoControl;
    ControlFont Font = ControlFont::Default;
};

inline constexpr std::string_view kMainFormTitle = "Zorvek";
inline constexpr int32_t kMainFormClientWidth = 5250;  // twips
inline constexpr int32_t kMainFormClientHeight = 2775;
inline constexpr std::string_view kBoxFontFace = "ＭＳ Ｐゴシック";
inline constexpr int32_t kBoxFontCentiPoints = 975;
inline constexpr uint8_t kShiftJisCharset = 128;

std::span<const ControlLayout> MainFormLayout();
