#pragma once
#include <windows.h>

#include <string>

#include "core/WholeFile_win.h"

namespace mainProc {
// Copies the finished file `replacement` over `target` through `held` (a handle on target
// opened GENERIC_READ|GENERIC_WRITE, shared for reading only, held by the caller for the
// whole run). Throws RaisedError like the rest of WholeFile_win.cpp.
void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring& target,
                    const std::wstring& replacement);
// Restores the old content of `target` from a backup that an interrupted rewrite left.
// Returns a Japanese text for the user saying what was done, or empty when nothing was to mend.
std::string MendInterruptedRewrite(const WholeFileApi& api, const std::wstring& target);
}  // namespace mainProc
