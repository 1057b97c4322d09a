// A run of the conversion in a process of its own, with one of the file seams set to make
// it die (as a kill would, without any clean-up) or pause at a chosen step. The tests start
// it to see what a run that dies leaves, and two runs at once.
//
//   zorvek_seamed_run <path> <S|D> <step> [pause ms] [event name]
//     step: none, die-writing (halfway through writing the new file), die-written (the new
//     file written and flushed), die-before-rename, die-after-rename (the rename done, the
//     run not ended), pause-held (the file held and read, the new file written: sets the
//     event and sleeps before going on)
// Exit code: 0 converted, 1 too many digits, otherwise the error record's number (its text
// on stderr). ZORVEK_RETRY_MS sets the retry time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Startup_win.h"
#include "files/FileErrors.h"
#include "files/WholeFile_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"

namespace {

std::wstring step;
DWORD pauseMs = 0;
std::wstring eventName;

[[noreturn]] void Die() {
    TerminateProcess(GetCurrentProcess(), 9);
    ExitProcess(9);
}

BOOL WINAPI SeamedWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    if (step == L"die-writing" && size > 1) {
        WriteFile(file, data, size / 2, written, at);
        Die();
    }
    return WriteFile(file, data, size, written, at);
}

BOOL WINAPI SeamedFlush(HANDLE file) {
    const BOOL flushed = FlushFileBuffers(file);
    if (step == L"die-written") Die();
    if (step == L"pause-held") {
        if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
            SetEvent(event);
            CloseHandle(event);
        }
        Sleep(pauseMs);
    }
    return flushed;
}

BOOL WINAPI SeamedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (step == L"die-before-rename") Die();
    const BOOL moved = MoveFileExW(from, to, flags);
    if (step == L"die-after-rename") Die();
    return moved;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: zorvek_seamed_run <path> <S|D> <step> [pause ms] [event name]\n", stderr);
        return 2;
    }
    step = argv[3];
    if (argc > 4) pauseMs = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10));
    if (argc > 5) eventName = argv[5];
    files::WholeFileApi& api = files::FileApi();
    api.Write = SeamedWrite;
    api.Flush = SeamedFlush;
    api.Move = SeamedMove;
    if (const char* retry = std::getenv("ZORVEK_RETRY_MS")) api.RetryBudgetMs = static_cast<DWORD>(std::atol(retry));
    const std::string path = platform::WideToUtf8(argv[1]);
    const settings::RunRequest defaults;
    try {
        const std::string mended = files::MendFile(path).told;
        if (!mended.empty()) std::fprintf(stderr, "mended: %s\n", mended.c_str());
        const conversion::ConversionSettings settings{
            std::wstring_view(argv[2]) == L"S" ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove,
            defaults.digits,
            defaults.first,
            defaults.step,
            platform::UserNumberFormatAnsi(),
            platform::UserNumberFormatUtf8()};
        return files::ConvertFile(path, settings) == conversion::ConversionOutcome::Converted ? 0 : 1;
    } catch (const base::RaisedError& error) {
        std::fprintf(stderr, "%s\n", error.Record().Description.c_str());
        return error.Record().Number;
    }
}
