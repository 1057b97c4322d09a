#pragma once
#include <string_view>

#include "files/HeldTarget_win.h"
#include "files/TempFile_win.h"
#include "files/WholeFile_win.h"

namespace mainProc {

// One rewrite of a file: the target held, and the file its new content goes to: beside the
// target, or in the temporary folder where the content goes over the file itself (writeOver
// tells). Members go in reverse order, so the new file is removed (unless it took the
// target's place) before the hold ends.
struct Rewrite {
    Rewrite(const WholeFileApi& api, std::string_view utf8Path);
    HeldTarget target;
    TempFile temp;
    bool writeOver = false;
};

}  // namespace mainProc
