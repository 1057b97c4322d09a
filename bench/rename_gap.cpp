// How long the moment is between a run's last look at the file under its name and the
// rename that puts the new file there: a program that ignores Windows' sharing rules and
// writes the file inside it is the one case the look cannot catch.
//   ZorvekRenameGap.exe folder rounds   converts a small file in folder `rounds` times and
//                                       prints the median and the longest moment in µs
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"

namespace {

LARGE_INTEGER looked = {};
LARGE_INTEGER renamed = {};

// The look opens the file for its attributes only, just before the rename.
HANDLE WINAPI TimedOpen(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                        DWORD flags, HANDLE model) {
    if (access == FILE_READ_ATTRIBUTES) QueryPerformanceCounter(&looked);
    return CreateFileW(path, access, share, security, disposition, flags, model);
}

BOOL WINAPI TimedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    const BOOL moved = MoveFileExW(from, to, flags);
    QueryPerformanceCounter(&renamed);
    return moved;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ZorvekRenameGap folder rounds\n");
        return 2;
    }
    const std::wstring path = std::wstring(argv[1]) + L"\\gap.txt";
    const int rounds = _wtoi(argv[2]);
    files::FileApi().CreateFile = TimedOpen;
    files::FileApi().Move = TimedMove;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const conversion::ConversionSettings settings{
        conversion::ConversionMode::Add, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
    std::vector<double> gaps;
    for (int round = 0; round < rounds; ++round) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        WriteFile(file, "one\r\ntwo\r\n", 10, &put, nullptr);
        CloseHandle(file);
        files::ConvertFile(platform::WideToUtf8(path), settings);
        gaps.push_back(static_cast<double>(renamed.QuadPart - looked.QuadPart) * 1e6 /
                       static_cast<double>(frequency.QuadPart));
    }
    DeleteFileW(path.c_str());
    std::sort(gaps.begin(), gaps.end());
    std::printf("rounds %d: from the last look to the end of the rename: median %.0f us, longest %.0f us\n", rounds,
                gaps[gaps.size() / 2], gaps.back());
    return 0;
}
