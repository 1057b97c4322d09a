#include "ui/EditBehaviour_win.h"

#include <algorithm>

#include "base/Text.h"

std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

void TrimText(FormControl& box) {
    const std::string text = ControlText(box);
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() != text.size()) SetControlText(box, trimmed);
}

void StepBeforeLastCharacter(const FormControl& box) {
    DWORD from = 0, to = 0;
    SendMessageW(box.hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    const std::wstring text = WindowTextOf(box.hWnd);
    if (from != to || from == 0 || from != text.size()) return;
    // A character outside the basic plane is two units, which not every edit control
    // deletes together: it is selected instead, and the Delete takes the selection.
    if (from >= 2 && IS_LOW_SURROGATE(text[from - 1]) && IS_HIGH_SURROGATE(text[from - 2])) {
        SendMessageW(box.hWnd, EM_SETSEL, from - 2, from);
        return;
    }
    SendMessageW(box.hWnd, EM_SETSEL, from - 1, from - 1);
}

// As a one-line box does: a path copied with its line end from an editor is then the path
// alone.
void PasteFirstLine(const FormControl& box) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(box.hWnd)) return;
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t limit = GlobalSize(data) / sizeof(wchar_t);
            text.assign(chars, std::find(chars, chars + limit, L'\0'));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    text.erase(std::min(text.find_first_of(L"\r\n"), text.size()));
    // Replacing the selection keeps the box's length limit and lets the paste be undone.
    SendMessageW(box.hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}
