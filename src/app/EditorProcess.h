#pragma once
// Which program the reload key is for: the one that started the tool and waits for it.
#include <cstdint>
#include <optional>

namespace app {

// The parent of `self`, or, when the parent shows no window (an editor that runs its tools
// through a shell), the nearest ancestor that does; 0 when there is none. A process that
// started after its child is not its parent but a newer one under a reused id, and ends
// the search; so does a chain longer than any real one (ids reused in a loop). What the
// system says about a process comes from
// `facts`, asked by the process's id:
//   ParentOf(id)    std::optional<uint32_t>: the process that started it; none when it is not
//                   running or its parent is not known
//   StartedAt(id)   uint64_t: when it started, in any steadily growing unit; 0 when not known
//   OwnsWindow(id)  bool: whether it shows a window of its own (a console counts for none)
template <class Facts>
uint32_t EditorProcessOf(uint32_t self, const Facts& facts) {
    constexpr int kMostSteps = 64;  // far more ancestors than any real chain has
    uint32_t child = self;
    for (int step = 0; step < kMostSteps; ++step) {
        const std::optional<uint32_t> parent = facts.ParentOf(child);
        if (!parent || *parent == 0 || *parent == self) return 0;
        const uint64_t childStart = facts.StartedAt(child), parentStart = facts.StartedAt(*parent);
        if (childStart != 0 && parentStart != 0 && parentStart > childStart) return 0;
        if (facts.OwnsWindow(*parent)) return *parent;
        child = *parent;
    }
    return 0;
}

}  // namespace app
