// Stands in for the editor that runs Zorvek.exe: a window that stays open until the program
// is ended. While a program with a window runs, Wine keeps its desktop process; without one,
// every program that uses the window system starts that process again, which an editor's
// user never pays. Creates the file named on the command line once the window is up.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR readyFile, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZorvekBenchEditor";
    if (RegisterClassW(&windowClass) == 0) return 1;
    HWND window = CreateWindowW(windowClass.lpszClassName, L"editor", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    HANDLE ready = CreateFileW(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
