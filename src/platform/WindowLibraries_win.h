#pragma once
// The common controls, the input-method library and the shell's file dropping, loaded when
// the window first needs them. Linked at start, their start-up brings up the whole window system (display driver,
// theme, fonts) before Main runs, which a run from the command line only needs for the key
// it sends at its very end. Each function behaves as the Win32 function of the same name;
// if the library or the function cannot be found, it returns that function's failure value.
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <imm.h>
#include <shellapi.h>

namespace platform {

namespace WindowLibraries {
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HIMC ImmAssociateContext(HWND window, HIMC context);
HIMC ImmGetContext(HWND window);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmReleaseContext(HWND window, HIMC context);
void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
void DragFinish(HDROP drop);
}  // namespace WindowLibraries

}  // namespace platform
