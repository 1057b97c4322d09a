#pragma once
#include <windows.h>

#include <vector>

namespace ui {

// The main window's dialog template, built in memory from the layout table: a DLGTEMPLATE of
// the window class and title, then one item per row in tab order with its class, styles, id
// and caption. Positions are set in pixels when the dialog starts, so the template's dialog
// units are 0.
std::vector<WORD> MainDialogTemplate(const wchar_t* windowClass);

}  // namespace ui
