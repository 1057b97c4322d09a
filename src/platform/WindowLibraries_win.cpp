/*
 * Wraps functions of comctl32, imm32 and shell32 so that the libraries load only when a wrapper is
 * first called. Each wrapper looks its function up once and keeps the pointer in a function-local
 * static; later calls go straight through it. A lookup that fails stays nullptr, and every call
 * after it returns the failure value of the Win32 function it stands for.
 */
#include "platform/WindowLibraries_win.h"

namespace platform {

namespace WindowLibraries {

namespace {

// The named function of a system library, or nullptr. The library stays loaded for the
// life of the process; loading one already loaded only finds it.
template <typename Function>
Function* Find(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryW(library);
    if (module == nullptr) return nullptr;
    // GetProcAddress returns a FARPROC; going through void* turns it into the exact function type.
    // A library that loads but lacks the name also gives nullptr.
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

constexpr wchar_t kCommonControls[] = L"comctl32.dll";
constexpr wchar_t kInputMethod[] = L"imm32.dll";
constexpr wchar_t kShell[] = L"shell32.dll";

}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    // A function-local static is initialized once, on the first call, and C++ makes that
    // initialization thread-safe. A failed lookup is not retried.
    static auto* const function = Find<decltype(::InitCommonControlsEx)>(kCommonControls, "InitCommonControlsEx");
    // With no function, && gives FALSE, the failure value of InitCommonControlsEx.
    return function != nullptr && function(classes);
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    static auto* const function = Find<decltype(::SetWindowSubclass)>(kCommonControls, "SetWindowSubclass");
    return function != nullptr && function(window, procedure, id, data);
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    static auto* const function = Find<decltype(::RemoveWindowSubclass)>(kCommonControls, "RemoveWindowSubclass");
    return function != nullptr && function(window, procedure, id);
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static auto* const function = Find<decltype(::DefSubclassProc)>(kCommonControls, "DefSubclassProc");
    // DefSubclassProc has no failure value of its own, so a missing function answers every message
    // with 0.
    return function != nullptr ? function(window, message, wParam, lParam) : 0;
}

HIMC ImmAssociateContext(HWND window, HIMC context) {
    static auto* const function = Find<decltype(::ImmAssociateContext)>(kInputMethod, "ImmAssociateContext");
    // A null HIMC is both the failure value here and what ImmAssociateContext returns when the
    // window had no context before.
    return function != nullptr ? function(window, context) : nullptr;
}

HIMC ImmGetContext(HWND window) {
    static auto* const function = Find<decltype(::ImmGetContext)>(kInputMethod, "ImmGetContext");
    return function != nullptr ? function(window) : nullptr;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
    static auto* const function = Find<decltype(::ImmSetOpenStatus)>(kInputMethod, "ImmSetOpenStatus");
    return function != nullptr && function(context, open);
}

BOOL ImmReleaseContext(HWND window, HIMC context) {
    static auto* const function = Find<decltype(::ImmReleaseContext)>(kInputMethod, "ImmReleaseContext");
    return function != nullptr && function(window, context);
}

void DragAcceptFiles(HWND window, BOOL accept) {
    static auto* const function = Find<decltype(::DragAcceptFiles)>(kShell, "DragAcceptFiles");
    // The Win32 function returns nothing, so a missing one makes the call do nothing.
    if (function != nullptr) function(window, accept);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
    static auto* const function = Find<decltype(::DragQueryFileW)>(kShell, "DragQueryFileW");
    // 0 is also what DragQueryFileW returns for no files or an unreadable index, so a caller
    // cannot tell a missing library from an empty drop.
    return function != nullptr ? function(drop, index, file, size) : 0;
}

void DragFinish(HDROP drop) {
    static auto* const function = Find<decltype(::DragFinish)>(kShell, "DragFinish");
    if (function != nullptr) function(drop);
}

}  // namespace WindowLibraries

}  // namespace platform
