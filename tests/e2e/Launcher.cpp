// A stand-in for a shell or a launcher that starts the tool:
//   Launcher.exe [--window] "TOOL" ARGUMENTS...
// starts the rest of its command line, waits for it and ends with its exit code. With
// --window it first shows a window of its own without taking the front, as a shell in
// another window does; without, it shows none, as cmd.exe run by an editor for its tools.
#include <windows.h>

#include <string>

namespace {

// What follows the program's own name and the option, as the command line to start.
std::wstring RestOfCommandLine(bool& window) {
    std::wstring line = GetCommandLineW();
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        at = line.find(L'"', 1);
        at = at == std::wstring::npos ? line.size() : at + 1;
    } else {
        at = line.find(L' ');
        if (at == std::wstring::npos) at = line.size();
    }
    while (at < line.size() && line[at] == L' ') ++at;
    constexpr std::wstring_view kWindow = L"--window";
    window = line.compare(at, kWindow.size(), kWindow) == 0;
    if (window) at += kWindow.size();
    while (at < line.size() && line[at] == L' ') ++at;
    return line.substr(at);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    bool window = false;
    std::wstring commandLine = RestOfCommandLine(window);
    if (window) {
        const HWND shell = CreateWindowExW(0, L"STATIC", L"Launcher", WS_OVERLAPPEDWINDOW, 60, 460, 300, 120, nullptr,
                                           nullptr, instance, nullptr);
        if (shell == nullptr) return 101;
        ShowWindow(shell, SW_SHOWNOACTIVATE);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return 102;
    }
    CloseHandle(process.hThread);
    // The window stays answerable while the tool runs.
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DWORD exitCode = 103;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
