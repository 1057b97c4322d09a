#pragma once
// One rewrite of a file on disk: the file held from the first read to the last write, and
// the new content's file that then takes its place or goes over it.
#include <windows.h>

#include <string>
#include <string_view>

#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/TempFile_win.h"
#include "files/WholeFile_win.h"

namespace mainProc {

class ReplacedContent;

// Errors name the file as the caller gave it (UTF-8), never a global: the writer thread
// raises them too.
[[noreturn]] void Fail(std::string_view name, FileAction action, DWORD error);

// The file a run converts: where it really is, and held from the first read to the last
// write so that others may read it but nobody else may write it.
class Target {
   public:
    Target(const WholeFileApi& api, std::string_view utf8Path) : api_(api), held_(api), name_(utf8Path) {}

    // Resolves links and the name's case, clears up what interrupted runs left, and takes
    // the hold; a read-only file is refused at once, even where replacing it is allowed.
    void Open();

    const std::wstring& Path() const { return path_; }
    // The path as the caller gave it, for the messages.
    const std::string& Name() const { return name_; }
    HANDLE Held() const { return held_.Handle(); }
    DWORD KeptAttributes() const { return kept_; }
    // Further names (hard links) share the content: a new file in its place would cut them off.
    bool Linked() const { return state_.links > 1; }
    // The file as it was when the hold was taken.
    const FileState& State() const { return state_; }
    uint64_t Size() const { return state_.size; }

    // The file under the name is still the one this run read, as it read it: a program
    // that ignores the hold (one outside Windows' sharing rules) may have written it, or put
    // another file under the name.
    bool StillAsRead() const;

    // Lets go for the rename, which Windows refuses over a file that anyone holds open.
    void LetGo() { held_.Close(); }

    // Takes the hold again after a rename that was refused. A file that another program
    // wrote in the moment between is left as that program wrote it.
    void TakeAgain();

   private:
    void Take(const Deadline& deadline);
    FileState Now() const;

    const WholeFileApi& api_;
    OpenFile held_;
    std::string name_;
    std::wstring path_;
    DWORD kept_ = FILE_ATTRIBUTE_ARCHIVE;
    FileState state_;
};

// One rewrite of a file: the target held, and the file its new content goes to: beside the
// target, or in the temporary folder where the content goes over the file itself
// (writeOver). Members go in reverse order, so the new file is removed (unless it took the
// target's place) before the hold ends.
struct Rewrite {
    Rewrite(const WholeFileApi& api, std::string_view utf8Path);
    Target target;
    TempFile temp;
    bool writeOver = false;
};

// Reads a piece at readAt from file into buffer, retried; the bytes read, 0 at the end. A
// failure raises the read error that names the file by name.
size_t ReadPiece(const WholeFileApi& api, HANDLE file, uint64_t readAt, char* buffer, size_t capacity,
                 std::string_view name);

// Makes the written new content the target's: in one rename over the old name, or copied
// over the file itself where it must keep its identity. What the new content replaces goes
// to replaced, where given, for the run to be taken back.
void Finish(const WholeFileApi& api, Target& target, TempFile& temp, bool writeOver,
            ReplacedContent* replaced = nullptr);

}  // namespace mainProc
