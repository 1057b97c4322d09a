#pragma once
#include "files/HeldTarget_win.h"
#include "files/TempFile_win.h"
#include "files/WholeFile_win.h"

namespace files {

// One rewrite of a file: the target held, and the file its new content goes to: beside the
// target, or in the temporary folder where the content goes over the file itself (writeOver
// tells): for a linked file, so that the file's disk needs room only for what the file grows
// by, and where the target's folder refuses new files. Members go in reverse order, so the new
// file is removed (unless it took the target's place) before the hold ends.
struct Rewrite {
    Rewrite(const WholeFileApi& api, std::string_view utf8Path);
    HeldTarget target;
    TempFile temp;
    bool writeOver = false;
};

// Makes the written new content the target's. Its own file takes the target's place in one
// rename over the old name, which the file system does in one step (Wine: one rename(2)),
// so a run that dies leaves either the old file or the new one under the name. Where the
// file must keep its identity (further names, writeOver), where no new file could be made
// beside it, or where someone holds it open, the content is copied over the file itself
// instead. Never are both the old and the new content lost.
void PutInPlace(const WholeFileApi& api, HeldTarget& target, TempFile& temp, bool writeOver);

}  // namespace files
