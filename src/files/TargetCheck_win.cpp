#include "files/TargetCheck_win.h"

#include <cstdint>

#include "base/SkipOnError.h"
#include "files/DeviceName.h"
#include "platform/FileSystem_win.h"

namespace files {

namespace {

// A wildcard outside the long-path prefix \\?\, whose question mark is part of its form.
bool HasWildcardOutsidePrefix(std::string_view path) {
    if (path.starts_with("\\\\?\\")) path.remove_prefix(4);
    return path.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

TargetProblem CheckTarget(std::string_view utf8Path) {
    if (utf8Path.empty()) return TargetProblem::Empty;
    // A device answers the search like a file and then fails every open after the retries:
    // it is refused here at once.
    if (NamesDevice(utf8Path)) return TargetProblem::NotFound;
    if (!base::HoldsOrFails([&] { return platform::OrdinaryFileExists(utf8Path); })) return TargetProblem::NotFound;
    uint32_t attributes = 0;
    // The search matched, yet the path may name no single thing: a wildcard, or the file
    // went away in between.
    if (!base::HoldsOrFails([&] {
            attributes = platform::PathAttributes(utf8Path);
            return true;
        })) {
        return HasWildcardOutsidePrefix(utf8Path) ? TargetProblem::Wildcard : TargetProblem::NotFound;
    }
    if (attributes & platform::kAttrReadOnly) return TargetProblem::ReadOnly;
    if (attributes & platform::kAttrFolder) return TargetProblem::Folder;
    return TargetProblem::None;
}

}  // namespace files
