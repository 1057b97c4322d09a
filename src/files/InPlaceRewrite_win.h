#pragma once
#include <windows.h>

#include <string>

#include "files/WholeFile_win.h"

namespace files {

class ReplacedContent;

// The write over a file itself (InPlaceRewrite_win.cpp) and the mend of one that a run left
// unfinished (InterruptedRewrite_win.cpp).

// Copies the finished file `replacement` over `target` in pieces through `held` (a handle
// on target opened GENERIC_READ|GENERIC_WRITE, shared for reading only, held by the caller
// for the whole run), keeping a backup of the old content in a recovery folder (with a record
// naming the target) until the write has completed and is flushed; then removes backup and
// record. On failure, the old content is restored; if even that fails, the error names the
// backup. Throws RaisedError like the rest of the layer. Where replaced is given, the backup
// of a write that succeeded goes to it instead of being removed.
void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring& target, const std::wstring& replacement,
                    ReplacedContent* replaced = nullptr);

// Restores the old content of `target` from a backup that an interrupted rewrite left, and
// removes stale records whose process is gone. To be called before the run opens the
// target, since the target is opened here for writing. Throws RaisedError naming the backup
// when the old content cannot be put back: the run must then leave the file alone.
MendOutcome MendInterruptedRewrite(const WholeFileApi& api, const std::wstring& target);

}  // namespace files
