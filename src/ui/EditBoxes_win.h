#pragma once
#include <windows.h>

#include <string>

namespace ui {

// How the text boxes behave beyond what the edit control does itself.

// The window's text as the system keeps it, in UTF-16.
std::wstring WindowTextOf(HWND window);
// Takes the blanks off both ends of the box's text, leaving a text without them untouched.
void TrimText(HWND box);
// With the caret after the last character and nothing selected, the caret steps back over
// that character, so that the Delete that follows removes it.
void StepBeforeLastCharacter(HWND box);
// Pastes the clipboard's text up to its first line break.
void PasteFirstLine(HWND box);
// Selects the line the caret is on.
void SelectCaretLine(HWND box);

}  // namespace ui
