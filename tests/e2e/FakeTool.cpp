// A small stand-in for the tool's command-line run, used to check the end-to-end harness
// itself (the host editor and the test driver) independently of the product:
//   FakeTool.exe "PATH" -S|-D
// numbers the lines of PATH (00100 , 00200 , ...) or takes a leading number off them, writes
// the file back ending in one CR LF, sends F5 the way the tool does and ends. When PATH does
// not exist it opens a window and waits, as the tool does (for at most a minute).
// ZORVEK_FAKE_TOOL_KEYS picks the keys it sends: "downup" (default), "down" or "none", so
// the tests can show that the harness tells these apart.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ReadBytes(HANDLE h) {
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// Only plain digit words count as numbers here; the test texts use no other kind.
std::string WithoutNumber(const std::string& line) {
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return line;
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

int WaitInWindow(HINSTANCE instance) {
    HWND window = CreateWindowExW(0, L"STATIC", L"FakeTool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 120,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 3;
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < 60000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    std::wstring path = argv[1];
    std::wstring option = argv[2];
    LocalFree(argv);

    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return WaitInWindow(instance);
    std::string out;
    int number = 100;
    for (const std::string& line : Lines(ReadBytes(h))) {
        if (option == L"-S") {
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "%05d ", number);
            number += 100;
            out += prefix;
        }
        out += WithoutNumber(line) + "\r\n";
    }
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    SetEndOfFile(h);
    CloseHandle(h);

    wchar_t keys[16];
    std::wstring mode = GetEnvironmentVariableW(L"ZORVEK_FAKE_TOOL_KEYS", keys, 16) ? keys : L"downup";
    BYTE scan = static_cast<BYTE>(MapVirtualKeyA(VK_F5, 0));
    if (mode != L"none") keybd_event(VK_F5, scan, 0, 0);
    if (mode == L"downup") keybd_event(VK_F5, scan, KEYEVENTF_KEYUP, 0);
    ExitProcess(0);
}
