// A write over the file itself, alone, for the soak in bench/in_place_soak:
//   ZorvekInPlace.exe target replacement   writes replacement over target as a run does and
//                                          prints the peak memory of the process
//   ZorvekInPlace.exe --mend target        puts back what an interrupted write left and
//                                          prints what it told the user
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/ErrorRecord.h"
#include "files/InPlaceRewrite_win.h"
#include "platform/WinText_win.h"

int wmain(int argc, wchar_t** argv) {
    const files::WholeFileApi api;
    try {
        if (argc == 3 && std::wstring(argv[1]) == L"--mend") {
            const std::string told = files::MendInterruptedRewrite(api, argv[2]).told;
            std::printf("mend: %s\n", told.empty() ? "nothing" : told.c_str());
            return 0;
        }
        if (argc != 3) {
            std::fprintf(stderr, "usage: ZorvekInPlace target replacement | --mend target\n");
            return 2;
        }
        const HANDLE held =
            CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot open the target: %lu\n", GetLastError());
            return 1;
        }
        files::RewriteInPlace(api, held, argv[1], argv[2]);
        CloseHandle(held);
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        std::printf("peak private %lu KB, peak working set %lu KB\n",
                    static_cast<unsigned long>(memory.PeakPagefileUsage / 1024),
                    static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
        return 0;
    } catch (const base::RaisedError& error) {
        std::fprintf(stderr, "%s\n", error.Record().Description.c_str());
        return 1;
    }
}
