// A stand-in for the host text editor. It shows a file's bytes, read in the ANSI code page,
// in a read-only EDIT, runs an external tool on that file the way an editor's tool menu
// does, and reloads the file when an F5 key-down reaches one of its windows. What it saw
// goes to a report of key=value lines in UTF-8, which the end-to-end tests read.
//
//   HostEditor.exe --file PATH --tool TOOL [--run OPTION]... --report PATH
//                  [--tool-timeout MS] [--window-grace MS] [--key-timeout MS] [--settle MS]
//                  [--pass-path no] [--launcher PATH]
//   HostEditor.exe --watch yes --file PATH --report PATH [--tool-timeout MS]
//
// Each --run starts `"TOOL" "PATH" OPTION` (just `"TOOL" "PATH"` for an empty OPTION) with
// the editor's window in front and focused, waits for the tool to end, then for the F5
// key-down. With --pass-path no the path is left out, as when the tool is started from a
// shortcut while the editor merely stands behind it. With --launcher the tool is started
// through that program (`"LAUNCHER" "TOOL" "PATH" OPTION`), as by an editor that runs its
// tools through a shell. With --watch yes the editor starts nothing: it stays in front,
// counting the F5 messages that reach it as stray, until its window is closed (or
// --tool-timeout has passed), while a test starts the tool some other way.
//
// Every wait is bounded; a tool that is still running when its time is up (or shows a window
// and stays past --window-grace) is ended through its process handle, so nothing it started
// lingers. A long --window-grace leaves a test the time to work in the tool's window as a
// user would. Exit code: 0 when every run ended on its own and was followed by an F5
// key-down, 2 when something timed out or a tool did not start, 1 on bad usage or when the
// report cannot be written.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFrameClass[] = L"ZorvekE2EHostEditor";

struct Options {
    std::wstring file;
    std::wstring tool;
    std::wstring report;
    std::vector<std::wstring> runs;
    DWORD toolTimeoutMs = 20000;
    // A tool run from an editor shows no window; one that does is waiting for a user, so
    // it gets this long before it is ended.
    DWORD windowGraceMs = 1500;
    DWORD keyTimeoutMs = 5000;
    // After the first key-down: time for a key-up or a second key-down to show up.
    DWORD settleMs = 800;
    bool passPath = true;
    std::wstring launcher;
    bool watch = false;
};

struct RunRecord {
    std::wstring option;
    bool foreground = false;  // the editor was the foreground window when the tool started
    bool started = false;
    DWORD startError = 0;
    bool endedOnItsOwn = false;
    DWORD exitCode = 0;
    bool toolWindow = false;  // a visible top-level window of the tool's process was seen
    std::wstring toolWindowTitle;
    int keyDowns = 0;
    int keyUps = 0;
    int sysKeyDowns = 0;
    int sysKeyUps = 0;
    LPARAM firstKeyDownLParam = 0;
    bool heldAfter = false;  // the system still took F5 for held down after the run
    bool firstKeyDownAtEdit = false;
    DWORD firstKeyDownMs = 0;  // since the tool was started
    bool reloaded = false;
    std::optional<std::string> fileAfter;
    std::string shown;  // the EDIT's text, back in the ANSI code page
};

struct Editor {
    HWND frame = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;
    std::wstring file;
    RunRecord* current = nullptr;  // the run that incoming keys are counted for
    DWORD runStartTick = 0;
    int strayKeys = 0;  // F5 messages outside any run
};

Editor g_editor;

std::string ToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring AnsiToWide(const std::string& bytes) {
    if (bytes.empty()) return {};
    int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
    return out;
}

std::string WideToAnsi(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Shares everything, so the editor never stands in the way of the tool's write.
std::optional<std::string> ReadBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

std::wstring EditText() {
    int length = GetWindowTextLengthW(g_editor.edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(g_editor.edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

bool Reload() {
    std::optional<std::string> bytes = ReadBytes(g_editor.file);
    SetWindowTextW(g_editor.edit, AnsiToWide(bytes.value_or(std::string())).c_str());
    return bytes.has_value();
}

bool IsEditorWindow(HWND hwnd) { return hwnd && (hwnd == g_editor.frame || IsChild(g_editor.frame, hwnd)); }

// Looks at every message before it is dispatched, so keys are seen whichever of the
// editor's windows has the focus.
void Observe(const MSG& msg) {
    if (msg.wParam != VK_F5) return;
    if (!IsEditorWindow(msg.hwnd)) return;
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool key = down || msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (!key) return;
    RunRecord* run = g_editor.current;
    if (!run) {
        ++g_editor.strayKeys;
        return;
    }
    switch (msg.message) {
        case WM_KEYDOWN:
            ++run->keyDowns;
            break;
        case WM_KEYUP:
            ++run->keyUps;
            break;
        case WM_SYSKEYDOWN:
            ++run->sysKeyDowns;
            break;
        case WM_SYSKEYUP:
            ++run->sysKeyUps;
            break;
    }
    if (down && run->keyDowns + run->sysKeyDowns == 1) {
        run->firstKeyDownLParam = msg.lParam;
        run->firstKeyDownAtEdit = msg.hwnd == g_editor.edit;
        run->firstKeyDownMs = GetTickCount() - g_editor.runStartTick;
    }
    if (msg.message == WM_KEYDOWN) run->reloaded = Reload() || run->reloaded;
}

// Pumps messages until `done` says so, `handle` is signalled, or `ms` have passed.
// Returns true when it stopped for `done` or the handle.
template <class Done>
bool PumpUntil(DWORD ms, HANDLE handle, Done done) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Observe(msg);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return false;
        // Short slices, so the caller's check (for instance for a tool window) runs often.
        DWORD slice = ms - elapsed < 50 ? ms - elapsed : 50;
        MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE, slice, QS_ALLINPUT);
    }
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->processId && IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleWindowOf(DWORD processId) {
    WindowSearch search{processId, nullptr};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void BringToFront() {
    ShowWindow(g_editor.frame, SW_SHOWNORMAL);
    SetForegroundWindow(g_editor.frame);
    SetFocus(g_editor.edit);
    // Let the activation messages run before the tool starts.
    PumpUntil(150, nullptr, [] { return false; });
}

// The command line an editor's external-tool entry builds: quoted tool, quoted file, option.
std::wstring ToolCommandLine(const Options& options, const std::wstring& option) {
    std::wstring commandLine = L"\"" + options.tool + L"\"";
    if (!options.launcher.empty()) commandLine = L"\"" + options.launcher + L"\" " + commandLine;
    if (options.passPath) commandLine += L" \"" + options.file + L"\"";
    if (!option.empty()) commandLine += L" " + option;
    return commandLine;
}

bool Run(const Options& options, RunRecord& run) {
    BringToFront();
    run.foreground = GetForegroundWindow() == g_editor.frame;

    std::wstring commandLine = ToolCommandLine(options, run.option);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    g_editor.current = &run;
    g_editor.runStartTick = GetTickCount();
    run.started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
    if (!run.started) {
        run.startError = GetLastError();
        g_editor.current = nullptr;
        return false;
    }
    CloseHandle(process.hThread);

    DWORD deadline = GetTickCount() + options.toolTimeoutMs;
    bool graceStarted = false;
    for (;;) {
        DWORD now = GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0) break;
        // Looked for often: a test may close the tool's window within a few tens of
        // milliseconds of its showing.
        if (HWND window = VisibleWindowOf(process.dwProcessId); window && !run.toolWindow) {
            run.toolWindow = true;
            wchar_t title[256] = L"";
            GetWindowTextW(window, title, 256);
            run.toolWindowTitle = title;
        }
        if (PumpUntil(deadline - now < 10 ? deadline - now : 10, process.hProcess, [] { return false; })) {
            run.endedOnItsOwn = true;
            break;
        }
        if (run.toolWindow && !graceStarted) {
            graceStarted = true;
            DWORD graceEnd = GetTickCount() + options.windowGraceMs;
            if (static_cast<LONG>(graceEnd - deadline) < 0) deadline = graceEnd;
        }
    }
    if (!run.endedOnItsOwn) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);

    auto sawKeyDown = [&run] { return run.keyDowns + run.sysKeyDowns > 0; };
    if (run.endedOnItsOwn) PumpUntil(options.keyTimeoutMs, nullptr, sawKeyDown);
    PumpUntil(options.settleMs, nullptr, [] { return false; });
    g_editor.current = nullptr;
    run.heldAfter = (GetAsyncKeyState(VK_F5) & 0x8000) != 0;

    run.fileAfter = ReadBytes(options.file);
    run.shown = WideToAnsi(EditText());
    return run.endedOnItsOwn && sawKeyDown();
}

bool WriteReport(const Options& options, const std::vector<RunRecord>& runs, const char* result) {
    std::string text;
    auto line = [&text](const std::string& key, const std::string& value) { text += key + "=" + value + "\n"; };
    line("file", ToUtf8(options.file));
    line("tool", ToUtf8(options.tool));
    line("runs", std::to_string(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunRecord& run = runs[i];
        std::string p = "run" + std::to_string(i + 1) + ".";
        char lparam[16];
        wsprintfA(lparam, "0x%08lx", static_cast<unsigned long>(run.firstKeyDownLParam));
        line(p + "option", ToUtf8(run.option));
        line(p + "command_line", ToUtf8(ToolCommandLine(options, run.option)));
        line(p + "foreground", run.foreground ? "1" : "0");
        line(p + "started", run.started ? "1" : "0");
        line(p + "start_error", std::to_string(run.startError));
        line(p + "tool_ended", run.endedOnItsOwn ? "1" : "0");
        line(p + "tool_exit", std::to_string(run.exitCode));
        line(p + "tool_window", run.toolWindow ? "1" : "0");
        line(p + "tool_window_title", ToUtf8(run.toolWindowTitle));
        line(p + "f5_down", std::to_string(run.keyDowns));
        line(p + "f5_up", std::to_string(run.keyUps));
        line(p + "f5_sysdown", std::to_string(run.sysKeyDowns));
        line(p + "f5_sysup", std::to_string(run.sysKeyUps));
        line(p + "f5_lparam", lparam);
        line(p + "f5_scan", std::to_string((run.firstKeyDownLParam >> 16) & 0xFF));
        line(p + "f5_repeat", ((run.firstKeyDownLParam >> 30) & 1) != 0 ? "1" : "0");
        line(p + "f5_held_after", run.heldAfter ? "1" : "0");
        line(p + "f5_at_edit", run.firstKeyDownAtEdit ? "1" : "0");
        line(p + "f5_ms", std::to_string(run.firstKeyDownMs));
        line(p + "reloaded", run.reloaded ? "1" : "0");
        line(p + "file_exists", run.fileAfter ? "1" : "0");
        line(p + "file_hex", Hex(run.fileAfter.value_or(std::string())));
        line(p + "shown_hex", Hex(run.shown));
    }
    line("stray_f5", std::to_string(g_editor.strayKeys));
    line("result", result);

    HANDLE h =
        CreateFileW(options.report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return ok;
}

bool ParseOptions(Options& options) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return false;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        std::wstring name = argv[i];
        if (i + 1 >= argc) {
            ok = false;
            break;
        }
        std::wstring value = argv[++i];
        auto number = [&value] { return static_cast<DWORD>(_wtoi(value.c_str())); };
        if (name == L"--file")
            options.file = value;
        else if (name == L"--tool")
            options.tool = value;
        else if (name == L"--run")
            options.runs.push_back(value);
        else if (name == L"--report")
            options.report = value;
        else if (name == L"--tool-timeout")
            options.toolTimeoutMs = number();
        else if (name == L"--window-grace")
            options.windowGraceMs = number();
        else if (name == L"--key-timeout")
            options.keyTimeoutMs = number();
        else if (name == L"--settle")
            options.settleMs = number();
        else if (name == L"--pass-path")
            options.passPath = value != L"no";
        else if (name == L"--launcher")
            options.launcher = value;
        else if (name == L"--watch")
            options.watch = value == L"yes";
        else
            ok = false;
    }
    LocalFree(argv);
    return ok && !options.file.empty() && (options.watch || !options.tool.empty()) && !options.report.empty();
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (g_editor.edit) MoveWindow(g_editor.edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (g_editor.edit) SetFocus(g_editor.edit);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool CreateEditorWindow(HINSTANCE instance, const std::wstring& file) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kFrameClass;
    if (!RegisterClassW(&wc)) return false;
    std::wstring title = L"HostEditor - " + file;
    g_editor.frame = CreateWindowExW(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 640, 400, nullptr,
                                     nullptr, instance, nullptr);
    if (!g_editor.frame) return false;
    g_editor.edit = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
        0, 0, 0, 0, g_editor.frame, nullptr, instance, nullptr);
    if (!g_editor.edit) return false;
    SendMessageW(g_editor.edit, EM_SETLIMITTEXT, 0, 0);
    g_editor.font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"ＭＳ ゴシック");
    if (g_editor.font) SendMessageW(g_editor.edit, WM_SETFONT, reinterpret_cast<WPARAM>(g_editor.font), TRUE);
    RECT client;
    GetClientRect(g_editor.frame, &client);
    MoveWindow(g_editor.edit, 0, 0, client.right, client.bottom, FALSE);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Options options;
    if (!ParseOptions(options)) return 1;
    g_editor.file = options.file;
    if (!CreateEditorWindow(instance, options.file)) return 1;
    Reload();
    BringToFront();

    if (options.watch) {
        PumpUntil(options.toolTimeoutMs, nullptr, [] { return !IsWindow(g_editor.frame); });
        const bool written = WriteReport(options, {}, "watched");
        if (IsWindow(g_editor.frame)) DestroyWindow(g_editor.frame);
        return written ? 0 : 1;
    }

    std::vector<RunRecord> runs(options.runs.size());
    bool allOk = true;
    bool allStarted = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].option = options.runs[i];
        allOk = Run(options, runs[i]) && allOk;
        allStarted = runs[i].started && allStarted;
    }
    const char* result = allOk ? "ok" : allStarted ? "timeout" : "start-failed";
    bool written = WriteReport(options, runs, result);
    DestroyWindow(g_editor.frame);
    if (g_editor.font) DeleteObject(g_editor.font);
    if (!written) return 1;
    return allOk ? 0 : 2;
}
