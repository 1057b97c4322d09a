#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/FormWindow_win.h"

namespace ToolApiText {

// -1 while a pointer button is held down on a text box of the window, else 0.
extern int16_t MouseClicking;

// Selects the caret's line in the focused control; with MouseClicking set it only clears it.
void SelectCaretLine();
// Lets an edit control take only digits from the keyboard (ES_NUMBER), other bits kept.
void SetNumberOnly(HWND editControl);
// Lays the text of a multi-line edit control out inside its client area less the margins.
void SetTextMargins(FormControl& textBox, int32_t top, int32_t left, int32_t bottom, int32_t right);
// A one-pixel inset for every text box of the window.
void SetFormTextMargins(FormWindow& window);

}  // namespace ToolApiText
