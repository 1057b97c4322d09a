#pragma once
#include <string_view>

namespace files {

// Why a path cannot be the target of a run; None when it can. Start-up and the window ask
// the same question here, the window to say why in its own words.
enum class TargetProblem {
    None,
    Empty,     // no path at all
    NotFound,  // the ordinary-file search finds nothing, the path names no single thing, or a device
    Wildcard,  // the search matched, but through a wildcard: not one file
    ReadOnly,  // the file is read-only
    Folder,    // the path names a folder
};

// The usability rule of a target path: not empty, no device (CON, NUL, COM1, ...), found by
// the ordinary-file search (hidden and system files and folders are skipped), its attributes
// readable, neither read-only nor a folder. Never throws: a check that fails counts as the problem it checks for.
TargetProblem CheckTarget(std::string_view utf8Path);

}  // namespace files
