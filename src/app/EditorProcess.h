#pragma once
// Which program the reload key is for: the one that started the tool and waits for it.
#include <cstdint>
#include <functional>
#include <optional>

namespace mainProc {

// What the system says about a process, asked by its id.
struct ProcessFacts {
    // The process that started it; none when it is not running or its parent is not known.
    std::function<std::optional<uint32_t>(uint32_t)> ParentOf;
    // When it started, in any steadily growing unit; 0 when not known.
    std::function<uint64_t(uint32_t)> StartedAt;
    // Whether it shows a window of its own (a console counts for none).
    std::function<bool(uint32_t)> OwnsWindow;
};

// The parent of `self`, or, when the parent shows no window (an editor that runs its tools
// through a shell), the nearest ancestor that does; 0 when there is none. A process that
// started after its child is not its parent but a newer one under a reused id, and ends
// the search, as does a process met twice.
uint32_t EditorProcessOf(uint32_t self, const ProcessFacts& facts);

}  // namespace mainProc
