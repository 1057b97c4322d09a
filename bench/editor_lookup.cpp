// What finding the editor's process costs a run: the snapshot of the processes, the walk up
// from this one, and the windows of each. Prints the processor time of one lookup (user and
// kernel, of this thread) and its wall time, in milliseconds: the first lookup after the
// keyboard is ready (as in a run, whose warm-up loads the window system anyway), then the
// mean of the later ones, since Wine counts processor time in steps of several milliseconds.
//   ZorvekEditorLookup.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/EditorKey_win.h"

namespace {

double ThreadMilliseconds() {
    FILETIME created{}, ended{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

double WallMilliseconds() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const double warmUpBefore = ThreadMilliseconds();
    MapVirtualKeyW(VK_F5, MAPVK_VK_TO_VSC);
    std::printf("keyboard warm-up: processor %.2f ms\n", ThreadMilliseconds() - warmUpBefore);
    std::vector<double> processor, wall;
    for (int round = 0; round <= rounds; ++round) {
        app::ExpectEditorKey(true);
        const double processorBefore = ThreadMilliseconds(), wallBefore = WallMilliseconds();
        app::NoteEditorProcess();
        const double processorTime = ThreadMilliseconds() - processorBefore, wallTime = WallMilliseconds() - wallBefore;
        if (round == 0) {
            std::printf("first lookup: processor %.2f ms, wall %.2f ms\n", processorTime, wallTime);
            continue;
        }
        processor.push_back(processorTime);
        wall.push_back(wallTime);
    }
    std::printf("later lookups (mean of %d): processor %.3f ms, wall %.3f ms\n", rounds, Mean(processor), Mean(wall));
    return 0;
}
