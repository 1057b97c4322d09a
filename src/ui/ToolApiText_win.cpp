/*
 * Edit-control helpers for the form's text boxes: line selection on focus, digits-only input and
 * inset text margins. MouseClicking is shared state, set by the form's mouse handlers and read and
 * cleared by SelectCaretLine, so focus from a click keeps its caret.
 */
#include "ui/ToolApiText_win.h"

#include "ui/CaretLine.h"

namespace ToolApiText {

int16_t MouseClicking = 0;

namespace {

int32_t Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<int32_t>(SendMessageA(window, message, wParam, lParam));
}

}  // namespace

void SelectCaretLine() {
    if (MouseClicking != 0) {
        // A click put the caret where the user wants it: leave it there.
        MouseClicking = 0;
        return;
    }
    // Without a focused control the handle stays 0 and the messages reach no window.
    HWND box = nullptr;
    if (FormWindow* form = ActiveForm()) {
        if (FormControl* control = form->ActiveControl()) box = control->hWnd;
    }
    // With no pointers, EM_GETSEL packs the selection's start into the low word and its end into
    // the high word. PositionAfterSelection works from that packed value.
    const int32_t caret = PositionAfterSelection(Send(box, EM_GETSEL, 0, 0));
    const int32_t line = Send(box, EM_LINEFROMCHAR, static_cast<WPARAM>(caret), 0);
    const int32_t lineStart = Send(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    // For the last line this index is past the end, and EM_LINEINDEX returns -1.
    const int32_t nextLineStart = Send(box, EM_LINEINDEX, static_cast<WPARAM>(line + 1), 0);
    const SelectionRequest request = CaretLineRequest(lineStart, nextLineStart);
    Send(box, EM_SETSEL, static_cast<WPARAM>(request.Start), static_cast<LPARAM>(request.End));
}

void SetNumberOnly(HWND editControl) {
    const LONG style = GetWindowLongA(editControl, GWL_STYLE);
    SetWindowLongA(editControl, GWL_STYLE, style | ES_NUMBER);
}

void SetTextMargins(FormControl& textBox, int32_t top, int32_t left, int32_t bottom, int32_t right) {
    RECT area{};
    GetClientRect(textBox.hWnd, &area);
    area.top += top;
    area.left += left;
    area.bottom -= bottom;
    area.right -= right;
    // The rectangle is in client pixels: a 100×20 area with 1 on each side becomes left 1, top 1,
    // right 99, bottom 19.
    SendMessageA(textBox.hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
}

void SetFormTextMargins(FormWindow& window) {
    for (FormControl& control : window.Controls()) {
        if (TypeName(control.Kind) == "TextBox") SetTextMargins(control, 1, 1, 1, 1);
    }
}

}  // namespace ToolApiText
