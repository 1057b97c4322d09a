#pragma once
#include "files/HeldTarget_win.h"
#include "files/TempFile_win.h"
#include "files/WholeFile_win.h"

namespace mainProc {

// Makes the written new content the target's. Its own file takes the target's place in one
// rename over the old name, which the file system does in one step (Wine: one rename(2)),
// so a run that dies leaves either the old file or the new one under the name. Where the
// file must keep its identity (further names, writeOver), where no new file could be made
// beside it, or where someone holds it open, the content is copied over the file itself
// instead. Never are both the old and the new content lost.
void PutInPlace(const WholeFileApi& api, HeldTarget& target, TempFile& temp, bool writeOver);

}  // namespace mainProc
