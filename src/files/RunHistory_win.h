#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "files/WholeFile_win.h"

namespace mainProc {

// The folder where runs keep what they replaced: beside the recovery folder, under the
// user's local application data. Empty where there is none.
std::wstring HistoryFolder();

// False where the options file beside the program says [setup] history=0.
bool KeepsHistory();

// Removes what runs that died kept before they could write their entry: a hard link to a
// file under its name would make the next run take that file for a linked one.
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
    // writes nothing, else a copy. Keeping nothing never stops the run.
    void KeepFile(const std::wstring& path);
    // A file of our own (the backup of a write over the file itself), moved in whole.
    bool TakeFile(const std::wstring& path);
    // Removes what was kept: the file is about to be written over itself, which would change
    // a hard link's content too, or the run failed.
    void Drop();
    // The run has put its new content under path: the entry that lets -U take it back.
    void Record(const WholeFileApi& api, const std::wstring& path, std::string_view given, std::string_view mode);

   private:
    std::wstring kept_;
};

struct UndoOutcome {
    bool restored = false;
    std::string notice;  // Japanese, for the user where nothing was restored
};

// Puts back the content from before the last run on the file, when the file is still
// exactly what that run left; otherwise changes nothing and says why.
UndoOutcome UndoLastRun(const std::string& utf8Path);

}  // namespace mainProc
