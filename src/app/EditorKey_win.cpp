#include "app/EditorKey_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/EditorProcess.h"
#include "platform/Keyboard_win.h"

namespace app {

namespace {

bool keyExpected = false;
bool editorNoted = false;
uint32_t editorProcess = 0;

struct ProcessParent {
    uint32_t Id, Parent;
};

// Every running process and its parent, as one snapshot.
std::vector<ProcessParent> ParentsOfRunningProcesses() {
    std::vector<ProcessParent> parents;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return parents;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        parents.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
    }
    CloseHandle(snapshot);
    return parents;
}

uint64_t StartOf(uint32_t processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return 0;
    FILETIME created{}, ended{}, kernel{}, user{};
    const bool known = GetProcessTimes(process, &created, &ended, &kernel, &user) != FALSE;
    CloseHandle(process);
    return known ? (uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime : 0;
}

// A console window stands for a shell, which has no file to reload and takes F5 as a key of
// its own; so it is not counted as the window of the process it reports.
BOOL CALLBACK NoteWindowOwner(HWND window, LPARAM owners) {
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t className[32] = L"";
    GetClassNameW(window, className, 32);
    if (std::wstring_view(className) == L"ConsoleWindowClass") return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    reinterpret_cast<std::vector<uint32_t>*>(owners)->push_back(processId);
    return TRUE;
}

// What the system says of the processes, for EditorProcessOf.
struct SystemProcessFacts {
    std::vector<ProcessParent> parents;
    std::vector<uint32_t> windowOwners;

    std::optional<uint32_t> ParentOf(uint32_t id) const {
        for (const ProcessParent& process : parents) {
            if (process.Id == id) return process.Parent;
        }
        return std::nullopt;
    }
    static uint64_t StartedAt(uint32_t id) { return StartOf(id); }
    bool OwnsWindow(uint32_t id) const {
        return std::find(windowOwners.begin(), windowOwners.end(), id) != windowOwners.end();
    }
};

uint32_t FindEditorProcess() {
    SystemProcessFacts facts{ParentsOfRunningProcesses(), {}};
    EnumWindows(NoteWindowOwner, reinterpret_cast<LPARAM>(&facts.windowOwners));
    return EditorProcessOf(GetCurrentProcessId(), facts);
}

}  // namespace

void ExpectEditorKey(bool expected) {
    keyExpected = expected;
    editorNoted = false;
    editorProcess = 0;
}

void NoteEditorProcess() {
    if (!keyExpected || editorNoted) return;
    editorProcess = FindEditorProcess();
    editorNoted = true;
}

// F5 means something else in most programs (a browser reloads, a text editor may insert
// the date), so a key that would reach any program but the editor is not sent at all.
void PressKeyForEditor(uint8_t virtualKey) {
    if (!keyExpected) return;
    NoteEditorProcess();
    if (editorProcess == 0) return;
    const HWND front = GetForegroundWindow();
    DWORD frontProcess = 0;
    if (front == nullptr || GetWindowThreadProcessId(front, &frontProcess) == 0) return;
    if (frontProcess == editorProcess) platform::Keyboard::PressKey(virtualKey);
}

}  // namespace app
