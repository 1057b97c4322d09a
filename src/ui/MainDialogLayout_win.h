#pragma once
// The controls of the main window as data, one row per control in tab order, as a dialog
// resource lists them: the dialog template is built from it, and the window knows each control
// by its id only. Positions and sizes are pixels at 96 dots per inch, scaled to the screen's
// when the dialog starts (dialog units would round them).
#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

#include "ui/MainDialogLayout.h"

namespace ui {

enum class ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

struct ControlRow {
    int Id = 0;
    ControlClass Class{};
    DWORD Style = 0, ExStyle = 0;  // besides WS_CHILD
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string_view Caption;  // UTF-8
    std::string_view Tip;      // the tooltip, and what the guidance line names
    int MaxLength = 0;         // edit boxes: most characters the user can type
};

inline constexpr const wchar_t* kMainTitle = L"Zorvek";
inline constexpr int kClientWidth = 350, kClientHeight = 185;
inline constexpr std::string_view kFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kBoxFontCentiPoints = 975;  // bold, in the edit boxes
inline constexpr int kFontCentiPoints = 900;     // every other control

std::span<const ControlRow> MainLayout();
// The row of a control id, or none.
const ControlRow* RowOf(int id);
// A DLGTEMPLATE of the window class and title with one item per row; its dialog units are 0.
std::vector<WORD> MainDialogTemplate(const wchar_t* windowClass);

}  // namespace ui
