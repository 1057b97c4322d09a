/*
 * Checks app::EditorProcessOf against made-up process tables. Each case maps ids to a parent, a
 * start time and whether the process shows a window, and TableFacts answers the function's
 * questions from that map, always for process 10. The expected results show the walk: it climbs
 * through windowless ancestors and stops at the first one with a window. It gives 0 when an
 * ancestor has ended, started later than its child, loops back or no ancestor has a window.
 */
#include "app/EditorProcess.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Process {
    uint32_t parent;
    uint64_t started;
    bool window;
};

// The processes of a case, as the system would tell of them.
struct TableFacts {
    // Held by reference: the map must outlive the facts, as it does for the single call in
    // EditorOf.
    const std::map<uint32_t, Process>& processes;

    std::optional<uint32_t> ParentOf(uint32_t id) const {
        const auto found = processes.find(id);
        if (found == processes.end()) return std::nullopt;
        return found->second.parent;
    }
    // An id missing from the map answers start time 0 and no window.
    uint64_t StartedAt(uint32_t id) const { return processes.count(id) ? processes.at(id).started : 0; }
    bool OwnsWindow(uint32_t id) const { return processes.count(id) && processes.at(id).window; }
};

// The tool is process 10 in every case.
uint32_t EditorOf(const std::map<uint32_t, Process>& processes) {
    return app::EditorProcessOf(10, TableFacts{processes});
}

}  // namespace

TEST(EditorProcessOf, TheParentOrTheNearestAncestorWithAWindowAndNoOtherProgram) {
    struct Case {
        const char* name;
        std::map<uint32_t, Process> processes;
        uint32_t editor;
    } cases[] = {
        {"an editor starts the tool", {{10, {20, 300, false}}, {20, {1, 200, true}}}, 20},
        {"an editor runs its tools through a shell without a window",
         {{10, {30, 300, false}}, {30, {20, 250, false}}, {20, {1, 200, true}}},
         20},
        {"two windowless steps",
         {{10, {31, 300, false}}, {31, {30, 260, false}}, {30, {20, 250, false}}, {20, {1, 200, true}}},
         20},
        {"a shell with a window of its own stops the search, the editor behind it is not asked",
         {{10, {30, 300, false}}, {30, {20, 250, true}}, {20, {1, 200, true}}},
         30},
        {"a scheduled task: no ancestor shows a window",
         {{10, {40, 300, false}}, {40, {4, 100, false}}, {4, {0, 1, false}}},
         0},
        {"the parent has ended", {{10, {50, 300, false}}}, 0},
        {"the parent's id now names a newer program", {{10, {20, 300, false}}, {20, {1, 400, true}}}, 0},
        {"a loop of ids", {{10, {60, 300, false}}, {60, {61, 0, false}}, {61, {60, 0, false}}}, 0},
        {"start times unknown", {{10, {20, 0, false}}, {20, {1, 0, true}}}, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorOf(c.processes), c.editor) << c.name;
    }
}
