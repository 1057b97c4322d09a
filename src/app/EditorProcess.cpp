/*
 * Walks up the parent chain from self and returns the first ancestor that owns a window, or 0 when
 * the chain breaks.
 */
#include "app/EditorProcess.h"

#include <vector>

namespace mainProc {

uint32_t EditorProcessOf(uint32_t self, const ProcessFacts& facts) {
    std::vector<uint32_t> seen{self};
    uint32_t child = self;
    for (;;) {
        const std::optional<uint32_t> parent = facts.ParentOf(child);
        if (!parent || *parent == 0) return 0;
        // A parent already seen means ids reused in a loop; stopping there keeps the walk finite.
        for (const uint32_t id : seen) {
            if (id == *parent) return 0;
        }
        const uint64_t childStart = facts.StartedAt(child), parentStart = facts.StartedAt(*parent);
        if (childStart != 0 && parentStart != 0 && parentStart > childStart) return 0;
        if (facts.OwnsWindow(*parent)) return *parent;
        seen.push_back(*parent);
        child = *parent;
    }
}

}  // namespace mainProc
