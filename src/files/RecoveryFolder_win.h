#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileSteps_win.h"
#include "files/RewriteRecord.h"
#include "files/WholeFile_win.h"

namespace files {

// The recovery folder, where a write over a file itself keeps the old content and the
// record that names it: our files there (zorvek-<pid>-<n> with an ending that says what it
// is), made, read, listed and cleared up.

// The folders where backups of writes over a file itself are kept: under the user's local
// application data, else under the temporary folder.
std::wstring RecoveryFolder();
std::wstring FallbackRecoveryFolder();

inline constexpr std::wstring_view kBackupEnd = L".backup";
inline constexpr std::wstring_view kRecordEnd = L".record";
// What a mend found under the file's name before it put the old content back.
inline constexpr std::wstring_view kFoundEnd = L".found";

inline constexpr uint64_t kTicksPerMs = 10000;

// The path with the ending from replaced by to.
std::wstring WithEnding(const std::wstring& path, std::wstring_view from, std::wstring_view to);
// Nothing is under the path (a file that cannot be looked at is not missing).
bool IsMissing(const std::wstring& path);

struct FolderEntry {
    std::wstring path;
    FILETIME lastWrite;
};
// Our files with the given ending in a recovery folder.
std::vector<FolderEntry> FilesIn(const std::wstring& folder, std::wstring_view ending);

// A new file of ours, zorvek-<pid>-<n><ending>, in the first recovery folder that takes one,
// opened for reading and writing without sharing.
DWORD CreateInRecoveryFolder(OpenFile& file, std::wstring_view ending, std::wstring& path);

// A record is written whole under a name of its own, then renamed over the old one in one
// step: a reader finds the old record or the new one, never a part.
DWORD WriteRecord(const WholeFileApi& api, const std::wstring& path, const RewriteRecord& record);
// No value when the file cannot be read now, is too large, or is not a whole record.
std::optional<RewriteRecord> ReadRecord(const WholeFileApi& api, const std::wstring& path);

// The writer of a record still runs. A process we may not look into is taken as running:
// its write must not be undone under it.
bool IsRunning(const RewriteRecord& record);

// Clears what no run will need: a record of a write that never touched its file, with its
// backup, and the half-written records of runs that are gone, at once; then, once they are
// old, the backups no record speaks for, the records of files that are no longer there, and
// what mends found under a file's name.
void RemoveLeftovers(const WholeFileApi& api, const std::wstring& folder);

}  // namespace files
