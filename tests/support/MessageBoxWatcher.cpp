/*
 * For as long as a BoxWatcher lives, a CBT hook on this thread watches each window activation.
 * When a dialog-class window it has not seen before is activated, it records the title, owner,
 * owner's enabled state, visible buttons, icons and text in a SeenBox. It then posts an OK click,
 * which closes the box. The hook procedure is static, so it reaches the watcher through a
 * file-level pointer, and the most recently constructed watcher is the one it fills.
 */
#include "support/MessageBoxWatcher.h"

#include <algorithm>

namespace {

// The constructor sets this and the destructor clears it. The hook ignores activations while it is
// null.
BoxWatcher* current = nullptr;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    // Class names longer than 63 characters are cut short, which is enough for the names compared
    // here.
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    // The extra character makes room for the null that GetWindowTextW writes, and the resize trims
    // the result to the characters actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The box itself is not visible yet when it is activated: look at the control's own style.
bool Shown(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

BOOL CALLBACK ReadControl(HWND control, LPARAM boxPointer) {
    SeenBox& box = *reinterpret_cast<SeenBox*>(boxPointer);
    const std::wstring kind = ClassOf(control);
    // The final TRUE makes the ordinal comparison ignore case.
    if (CompareStringOrdinal(kind.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
        if (Shown(control)) box.buttons.push_back(GetDlgCtrlID(control));
    } else if (CompareStringOrdinal(kind.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
        // A static control with the icon style supplies the icon flags. Any other static control
        // with text supplies the text, and the last such control enumerated wins.
        if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
            box.anyIcon = box.anyIcon || (icon != nullptr && Shown(control));
            // stopIcon compares against the shared system hand icon and, unlike anyIcon, does not
            // require the control to be visible.
            box.stopIcon = box.stopIcon || icon == LoadIconW(nullptr, IDI_HAND);
        } else if (const std::wstring text = TextOf(control); !text.empty()) {
            box.text = text;
        }
    }
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher() {
    current = this;
    hook_ = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
}

BoxWatcher::~BoxWatcher() {
    UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK BoxWatcher::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current != nullptr) {
        const auto window = reinterpret_cast<HWND>(wParam);
        auto& windows = current->windows_;
        // Dialog windows have the class "#32770". Checking windows_ means a box that is activated
        // again is neither read nor clicked a second time.
        if (ClassOf(window) == L"#32770" && std::find(windows.begin(), windows.end(), window) == windows.end()) {
            windows.push_back(window);
            SeenBox box;
            box.title = TextOf(window);
            box.owner = GetWindow(window, GW_OWNER);
            box.ownerEnabled = box.owner != nullptr && IsWindowEnabled(box.owner);
            EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&box));
            current->boxes_.push_back(box);
            // Posted rather than sent, so the box closes only once its own modal loop picks the
            // message up, after the hook has returned.
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    // The activation always goes on to the next hook and is never blocked.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
