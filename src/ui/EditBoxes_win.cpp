#include "ui/EditBoxes_win.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "ui/FieldChecks.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

namespace ui {

namespace {

// With the caret after the last character and nothing selected, the caret steps back over
// that character, so that the Delete that follows removes it.
void StepBeforeLastCharacter(HWND box) {
    DWORD from = 0, to = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    const std::wstring text = WindowTextOf(box);
    if (from != to || from == 0 || from != text.size()) return;
    // A character outside the basic plane is two units, which not every edit control
    // deletes together: it is selected instead, and the Delete takes the selection.
    if (from >= 2 && IS_LOW_SURROGATE(text[from - 1]) && IS_HIGH_SURROGATE(text[from - 2])) {
        SendMessageW(box, EM_SETSEL, from - 2, from);
        return;
    }
    SendMessageW(box, EM_SETSEL, from - 1, from - 1);
}

// As a one-line box does: a path copied with its line end from an editor is then the path
// alone.
void PasteFirstLine(HWND box) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(box)) return;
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
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

void TrimText(HWND box) {
    const std::string text = platform::WideToUtf8(WindowTextOf(box));
    const std::string_view trimmed = base::TrimBlanks(text);
    if (trimmed.size() != text.size()) SetWindowTextW(box, platform::Utf8ToWide(trimmed).c_str());
}

void SelectCaretLine(HWND box) {
    DWORD from = 0, caret = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&caret));
    const LRESULT line = SendMessageW(box, EM_LINEFROMCHAR, caret, 0);
    const LRESULT start = SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    // Up to the next line's start, less one; on the last line (-1) the -2 reaches the end.
    const LRESULT end = SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line + 1), 0) - 1;
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(start), end);
}

LRESULT CALLBACK EditBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dialog) {
    return reinterpret_cast<MainDialog*>(dialog)->EditMessage(box, message, wParam, lParam);
}

LRESULT MainDialog::EditMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto passOn = [&] { return platform::WindowLibraries::DefSubclassProc(box, message, wParam, lParam); };
    switch (message) {
        case WM_GETDLGCODE: {
            // Tab and Esc belong to the dialog; Enter comes here, where it moves on.
            LRESULT code = passOn() & ~DLGC_WANTALLKEYS;
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                AtHandlerEdge([&] { OnEnter(box); });
                return 0;
            }
            // Shift+Delete without a selection already takes the character before the caret;
            // stepping back first would make it take the one before that.
            if (wParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0) StepBeforeLastCharacter(box);
            // Shift+Insert pastes through WM_PASTE, as Ctrl+V and the context menu do.
            if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_MENU) >= 0) {
                SendMessageW(box, WM_PASTE, 0, 0);
                return 0;
            }
            break;
        case WM_CHAR: {
            bool used = false;
            AtHandlerEdge([&] { used = OnCharacter(box, static_cast<wchar_t>(wParam)); });
            if (used) return 0;
            break;
        }
        case WM_PASTE:
            PasteFirstLine(box);
            return 0;
        case WM_DROPFILES:
            return SendMessageW(hwnd_, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The focus that the click brings selects nothing.
            clicking_ = true;
            const LRESULT result = passOn();
            clicking_ = false;
            return result;
        }
        case WM_NCDESTROY:
            platform::WindowLibraries::RemoveWindowSubclass(box, EditBoxProc, 0);
            break;
        default:
            break;
    }
    return passOn();
}

// Enter moves the focus on, as Tab does (the next field's text selected), once the field's
// value is usable: a synthesised key would stay held for the whole system and could reach
// another program.
bool MainDialog::OnEnter(HWND box) {
    TrimText(box);
    const int id = GetDlgCtrlID(box);
    bool moveOn = false;
    if (id == IDC_PATH) {
        moveOn = CheckTargetPath();
    } else if (IsNumberField(id)) {
        const EnterOutcome outcome =
            NumberFieldEnter(id, platform::WideToUtf8(WindowTextOf(box)), platform::UserNumberFormatUtf8());
        if (outcome.Action == EnterAction::Complain) Complain(id, outcome.Problem, outcome.BoundText);
        moveOn = outcome.Action == EnterAction::MoveOn;
    }
    if (moveOn) SendMessageW(hwnd_, WM_NEXTDLGCTL, 0, FALSE);
    return moveOn;
}

// Tab and Enter never reach a box, so the multi-line boxes keep one line; nor does the line
// feed of Ctrl+Enter. A number field takes digits only: anything else typed there is refused
// with a message in the guidance line, not dropped without a word (a decimal point dropped
// silently would turn 7.25 into 725).
bool MainDialog::OnCharacter(HWND box, wchar_t character) {
    if (character == L'\t' || character == L'\r' || character == L'\n') return true;
    if (!IsNumberField(GetDlgCtrlID(box))) return false;
    const auto problem = TypedCharacterComplaint(character, platform::UserNumberFormatUtf8().DecimalSeparator);
    if (!problem) return false;
    // The selection stays as it is, so that the next digit replaces nothing.
    SayInRed(GetDlgCtrlID(box), {}, FieldMessage(*problem, kNoBound));
    return true;
}

}  // namespace ui
