#pragma once
#include <windows.h>

#include <string>

// What the dialog does with its edit boxes beyond what the edit control does itself.
namespace ui {

// The window's text as the system keeps it, in UTF-16.
std::wstring WindowTextOf(HWND window);
// Takes the blanks off both ends of the box's text, leaving a text without them untouched.
void TrimText(HWND box);
// Selects the line the caret is on.
void SelectCaretLine(HWND box);

}  // namespace ui
