#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ErrorRecord.h"

namespace files {

enum class FileAction { Read, Write };

// Windows error codes the whole-file reading and writing tell apart.
namespace WinError {
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kNotEnoughMemory = 8;
inline constexpr uint32_t kOutOfMemory = 14;
inline constexpr uint32_t kInvalidDrive = 15;
inline constexpr uint32_t kWriteProtect = 19;
inline constexpr uint32_t kCrc = 23;
inline constexpr uint32_t kWriteFault = 29;
inline constexpr uint32_t kReadFault = 30;
inline constexpr uint32_t kGenFailure = 31;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kLockViolation = 33;
inline constexpr uint32_t kHandleDiskFull = 39;
inline constexpr uint32_t kNotSupported = 50;
inline constexpr uint32_t kBadNetPath = 53;
inline constexpr uint32_t kNetNameDeleted = 64;
inline constexpr uint32_t kBadNetName = 67;
inline constexpr uint32_t kDiskFull = 112;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kBadPathName = 161;
inline constexpr uint32_t kFileTooLarge = 223;
inline constexpr uint32_t kDirectory = 267;
inline constexpr uint32_t kDeletePending = 303;
inline constexpr uint32_t kIoDevice = 1117;
inline constexpr uint32_t kUserMappedFile = 1224;
inline constexpr uint32_t kDiskQuotaExceeded = 1295;
}  // namespace WinError

// True for failures that waiting a few seconds will not cure (missing file, bad name,
// full disk, no memory): those are reported at once instead of retried.
bool IsLastingFileError(uint32_t windowsError);

// The error record of a failed read or write of the file at path: a run-time number by
// kind, source "Zorvek", and a Japanese description that names the file, the problem,
// what to do, that the file is unchanged, and the Windows error number.
base::ErrorRecord FileErrorRecord(FileAction action, std::string_view utf8Path, uint32_t windowsError);
// Raises that record as a RaisedError.
[[noreturn]] void RaiseFileError(FileAction action, std::string_view utf8Path, uint32_t windowsError);

// A failed in-place write whose undo failed as well: the old content is in backupPath.
base::ErrorRecord FileErrorRecordWithBackup(std::string_view utf8Path, uint32_t windowsError,
                                            std::string_view utf8BackupPath);

// The new content could not take the file's place, and no file of the user's is under its
// name any more (something else stands there): the new content was kept at keptPath.
base::ErrorRecord NewContentKeptRecord(std::string_view utf8Path, uint32_t windowsError, std::string_view utf8KeptPath);

// Another program wrote the file in a moment when the run had to let go of it: nothing was
// written, so that what the other program wrote is not lost.
base::ErrorRecord ChangedMeanwhileRecord(std::string_view utf8Path);

// A write over the file itself that an earlier run left unfinished, whose old content could
// not be put back: the old content is in backupPath.
base::ErrorRecord InterruptedRewriteRecord(std::string_view utf8Path, uint32_t windowsError,
                                           std::string_view utf8BackupPath);

// Days that a copy kept in the recovery folder, which no run will use, stays there.
inline constexpr int kLeftoverDays = 14;

// What the user is told when an unfinished write of an earlier run was undone: what was
// under the file's name before is in foundPath.
std::string InterruptedRewriteMendedText(std::string_view utf8Path, std::string_view utf8FoundPath);

// What the user is told when an unfinished write of an earlier run was not undone because
// the file was changed since: the old content is in backupPath.
std::string InterruptedRewriteKeptText(std::string_view utf8Path, std::string_view utf8BackupPath);

// The copy of the old content that a write over the file itself keeps first could not be
// made in the recovery folder: the record names that folder and its problem, not the user's
// file, which is unchanged.
base::ErrorRecord RecoveryFolderErrorRecord(std::string_view utf8Path, uint32_t windowsError,
                                            std::string_view utf8Folder);

// Why the options cannot be saved to the settings file at path.
enum class SettingsProblem { ReadOnly, Folder, CannotWrite };
// A save of the options that would be lost: the record names the settings file, the
// problem (windowsError for CannotWrite), what to do, and that the file is unchanged.
base::ErrorRecord SettingsSaveErrorRecord(std::string_view utf8Path, SettingsProblem problem,
                                          uint32_t windowsError = 0);

// A settings file that is there but cannot be read: the text names it, why, what to do, and
// that the defaults apply meanwhile.
std::string SettingsLoadFailedText(std::string_view utf8Path, uint32_t windowsError);

}  // namespace files
