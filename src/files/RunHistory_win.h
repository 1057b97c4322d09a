#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/WholeFile_win.h"

namespace files {

class WrittenHash;

// How much the history keeps: the newest entries of each file, and at most this many bytes
// (or 5 % of the free space, where less). Tests lower them.
struct HistoryLimits {
    size_t entriesPerFile = 10;
    uint64_t totalBytes = uint64_t{1} << 30;
};
HistoryLimits& HistoryLimit();

// The folder where runs keep what they replaced: beside the recovery folder, under the
// user's local application data. Empty where there is none.
std::wstring HistoryFolder();

// Removes what runs that died before their entry left in the history folder, before a run
// looks at its file: a hard link left to the file would make it look linked, and the run
// would write over it rather than rename.
void RemoveInterruptedKeeps();

// What one run replaced, kept in the history folder until the run has ended; then recorded
// in an entry, or removed where the run did not change the file.
class ReplacedContent {
   public:
    ReplacedContent() = default;
    ReplacedContent(const ReplacedContent&) = delete;
    ReplacedContent& operator=(const ReplacedContent&) = delete;
    ~ReplacedContent() { Drop(); }

    // The file under path, just before a new file takes its name: a hard link to it, which
    // writes nothing, else a copy. Or a file of our own (the backup of a write over the file
    // itself), moved in whole. size is the file's. Keeping nothing never stops the run;
    // true where kept.
    enum class How { LinkOrCopy, Move };
    bool Keep(const std::wstring& path, uint64_t size, How how);
    // Removes what was kept: the file is about to be written over itself, which would change
    // a hard link's content too, or the run failed.
    void Drop();
    // The run has put its new content, hashed as it was written, under path (givenPath as
    // the user gave it): the kept file takes the name that is its entry, and lets -U take
    // the run back.
    void Record(const WholeFileApi& api, const std::wstring& path, std::string_view givenPath, char mode,
                const WrittenHash& written);

   private:
    std::wstring kept_;  // empty while nothing is kept
};

// Puts back the content from before the last run on the file, when the file is still
// exactly what that run left, and returns nothing; otherwise changes nothing and returns
// why, in Japanese, for the user. What an interrupted run left is mended before (MendFile),
// as for a conversion.
std::string UndoLastRun(const std::string& utf8Path);

}  // namespace files
