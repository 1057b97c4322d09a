// The keys, clicks, drops and focus changes of a form: key preview, dialog keys, tab order,
// and the subclassing of its controls that brings their input here first.
#include <string>

#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "ui/EditBehaviour_win.h"
#include "ui/FormWindow_win.h"

namespace {

constexpr int16_t kShiftKey = 1, kCtrlKey = 2, kAltKey = 4;

int16_t ShiftState() {
    int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= kShiftKey;
    if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrlKey;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltKey;
    return shift;
}

int16_t MouseButton(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            return 1;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
            return 2;
        default:
            return 4;
    }
}

bool IsMouseDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool IsMouseUp(UINT message) { return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP; }

}  // namespace

void FormWindow::MoveFocusInTabOrder(bool forward) {
    if (hwnd_ == nullptr || controls_.empty()) return;
    const auto count = static_cast<int>(controls_.size());
    int current = forward ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (controls_[static_cast<size_t>(i)].hWnd == GetFocus()) current = i;
    }
    for (int step = 1; step <= count; ++step) {
        const int i = ((current + (forward ? step : -step)) % count + count) % count;
        const FormControl& candidate = controls_[static_cast<size_t>(i)];
        if (candidate.Kind == ControlKind::Label || candidate.hWnd == nullptr) continue;
        if (!IsWindowEnabled(candidate.hWnd) || !IsWindowVisible(candidate.hWnd)) continue;
        // Keyboard use shows the focus rectangle from now on, as in a dialog.
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        SetFocus(candidate.hWnd);
        return;
    }
}

bool FormWindow::PreviewKeyDown(WPARAM key, LPARAM keyData) {
    auto keyCode = static_cast<int16_t>(key);
    const int16_t shift = ShiftState();
    AtHandlerEdge([&] { OnKeyDown(keyCode, shift); });
    if (!IsLoaded() || keyCode == 0) return true;
    if (keyCode == VK_TAB && (shift & (kCtrlKey | kAltKey)) == 0) {
        MoveFocusInTabOrder((shift & kShiftKey) == 0);
        return true;
    }
    // Esc clicks the cancel button from anywhere in the window.
    if (keyCode == VK_ESCAPE) {
        if (cancelButton_ != nullptr) ClickButton(*cancelButton_);
        return true;
    }
    FormControl* active = ActiveControl();
    if (active == nullptr) return false;
    // Enter on a button clicks it, as in a dialog; a key held down does not click again.
    if (keyCode == VK_RETURN && active->Kind == ControlKind::CommandButton) {
        const bool repeated = (keyData & (LPARAM{1} << 30)) != 0;
        if (!repeated) ClickButton(*active);
        return true;
    }
    // Shift+Insert pastes through WM_PASTE, as Ctrl+V and the context menu do, so that
    // every way of pasting keeps a box to one line.
    if (keyCode == VK_INSERT && (shift & kShiftKey) != 0 && (shift & kAltKey) == 0 &&
        active->Kind == ControlKind::TextBox) {
        SendMessageW(active->hWnd, WM_PASTE, 0, 0);
        return true;
    }
    return false;
}

bool FormWindow::PreviewChar(WPARAM& character) {
    auto keyAscii = static_cast<int16_t>(character);
    AtHandlerEdge([&] { OnKeyPress(keyAscii); });
    if (!IsLoaded() || keyAscii == 0) return true;
    // Tab moves the focus; its character never reaches a box.
    if (keyAscii == '\t') return true;
    character = static_cast<uint16_t>(keyAscii);
    return false;
}

void FormWindow::ClickButton(const FormControl& button) {
    if (button.hWnd == nullptr || !IsWindowEnabled(button.hWnd) || !IsWindowVisible(button.hWnd)) return;
    AtHandlerEdge([&] { OnClick(button); });
}

// The first of the dropped files goes into the box that takes files whole, even beyond the
// length a user can type there: a cut path would name another file. The box is then as if
// the user had typed the path: focused, the caret after it, its guidance shown.
void FormWindow::TakeDroppedFile(HDROP drop) {
    std::wstring path;
    if (const UINT length = WindowLibraries::DragQueryFileW(drop, 0, nullptr, 0); length > 0) {
        path.resize(length + 1);
        path.resize(WindowLibraries::DragQueryFileW(drop, 0, path.data(), length + 1));
    }
    WindowLibraries::DragFinish(drop);
    FormControl* box = fileBox_;
    if (path.empty() || box == nullptr || box->hWnd == nullptr) return;
    SetControlText(*box, WideToUtf8(path));
    // A drop does not activate the window it lands on; the guidance line is the active window's.
    SetForegroundWindow(hwnd_);
    SetFocus(box->hWnd);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(box->hWnd));
    SendMessageW(box->hWnd, EM_SETSEL, end, static_cast<LPARAM>(end));
    subBase::ShowGuide();
}

void FormWindow::ControlGotFocus(FormControl& control) {
    lastFocus_ = control.hWnd;
    if (control.Kind == ControlKind::TextBox && control.Ime == ImeMode::Off) {
        if (HIMC context = WindowLibraries::ImmGetContext(control.hWnd)) {
            WindowLibraries::ImmSetOpenStatus(context, FALSE);
            WindowLibraries::ImmReleaseContext(control.hWnd, context);
        }
    }
    AtHandlerEdge([&] { OnControlFocus(control); });
}

void FormWindow::ControlMouse(FormControl& control, UINT message, WPARAM wParam, LPARAM lParam) {
    const int16_t button = MouseButton(message);
    int16_t shift = 0;
    if (wParam & MK_SHIFT) shift |= kShiftKey;
    if (wParam & MK_CONTROL) shift |= kCtrlKey;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltKey;
    const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)) * twipsPerPixelX_);
    const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)) * twipsPerPixelY_);
    const bool down = IsMouseDown(message);
    AtHandlerEdge([&] { OnMouse(control, down, button, shift, x, y); });
}

void FormWindow::RestoreFocus() {
    if (lastFocus_ != nullptr && ControlOf(lastFocus_) != nullptr && IsWindowEnabled(lastFocus_) &&
        IsWindowVisible(lastFocus_)) {
        SetFocus(lastFocus_);
        return;
    }
    // Else the first control in tab order that can take the focus, unless one has it.
    if (ActiveControl() == nullptr) MoveFocusInTabOrder(true);
}

LRESULT CALLBACK FormWindow::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
    auto* form = reinterpret_cast<FormWindow*>(self);
    if (FormControl* row = form->ControlOf(control)) return form->HandleControlMessage(*row, message, wParam, lParam);
    if (!IsWindow(control)) return 0;
    return WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
}

LRESULT FormWindow::HandleControlMessage(FormControl& row, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND control = row.hWnd;
    if (message == WM_KEYDOWN) {
        if (PreviewKeyDown(wParam, lParam)) return 0;
    } else if (message == WM_CHAR) {
        if (PreviewChar(wParam)) return 0;
    } else if (message == WM_DROPFILES) {
        AtHandlerEdge([&] { TakeDroppedFile(reinterpret_cast<HDROP>(wParam)); });
        return 0;
    } else if (message == WM_PASTE && row.Kind == ControlKind::TextBox) {
        PasteFirstLine(row);
        return 0;
    } else if (IsMouseDown(message) || IsMouseUp(message)) {
        ControlMouse(row, message, wParam, lParam);
    } else if (message == WM_SETFOCUS) {
        const LRESULT result = WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
        ControlGotFocus(row);
        return result;
    } else if (message == WM_PAINT) {
        const LRESULT result = WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
        RepaintLabelsOver(row);
        return result;
    } else if (message == WM_NCDESTROY) {
        WindowLibraries::RemoveWindowSubclass(control, ControlProc, 0);
    }
    // A handler may have unloaded the window and with it this control.
    if (!IsWindow(control)) return 0;
    return WindowLibraries::DefSubclassProc(control, message, wParam, lParam);
}
