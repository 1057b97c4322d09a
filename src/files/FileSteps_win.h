#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "files/FileErrors.h"
#include "files/WholeFile_win.h"

namespace files {

// The steps that reading and rewriting a file are made of, each retried within a deadline.

// The time left for retrying the steps of one read or write.
class Deadline {
   public:
    explicit Deadline(const WholeFileApi& api) : api_(api), end_(api.Clock() + api.RetryBudgetMs) {}

    // Pauses and says yes while the failure may pass and time is left. Out of line: every
    // step's retry loop calls it.
    bool Retry(DWORD error) const;

   private:
    const WholeFileApi& api_;
    ULONGLONG end_;
};

// GetLastError, never 0: a step that failed without saying why still failed.
DWORD LastError();

bool Never(DWORD);

// Runs a step until it succeeds, fails for good, or the deadline passes; leaveAt names
// errors that send the caller another way at once. Returns 0 or the last error.
template <class Step, class Leave = bool (*)(DWORD)>
DWORD Attempt(const Deadline& deadline, Step&& step, Leave leaveAt = Never) {
    for (;;) {
        if (step()) return ERROR_SUCCESS;
        const DWORD error = LastError();
        if (leaveAt(error) || !deadline.Retry(error)) return error;
    }
}

std::wstring FolderOf(const std::wstring& path);
std::wstring FullPath(const std::wstring& path);
// The temporary folder, ending in a separator; empty where there is none.
std::wstring TemporaryFolder();

// An open handle, closed through the api when it goes out of scope.
class OpenFile {
   public:
    explicit OpenFile(const WholeFileApi& api) : api_(api) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }

    bool Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
        handle_ = api_.CreateFile(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
        return handle_ != INVALID_HANDLE_VALUE;
    }
    HANDLE Handle() const { return handle_; }
    bool Close() {
        if (handle_ == INVALID_HANDLE_VALUE) return true;
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return api_.Close(handle) != FALSE;
    }

   private:
    const WholeFileApi& api_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Others may read the file while it is read, but nobody may write it.
bool OpenForReading(OpenFile& file, const std::wstring& path);
// The target of a run, held from its first read to its last write: others may read it,
// nobody else may write, rename or remove it.
bool OpenHeld(OpenFile& file, const std::wstring& path);

// The path where the file named by path really is: links followed, the name in the case it
// has on disk. The full path itself where the file system cannot say.
DWORD ResolveFinalPath(const WholeFileApi& api, const std::wstring& path, std::wstring& final,
                       const Deadline& deadline);

// Reads up to size bytes at offset into buffer; got says how many. The end of the file is
// no error: got is then 0.
DWORD ReadAt(const WholeFileApi& api, HANDLE file, uint64_t offset, char* buffer, DWORD size, DWORD& got,
             const Deadline& deadline);
// Reads into bytes from offset 0 at fixed offsets, so a retried read cannot skip or
// repeat bytes. A file that got shorter meanwhile leaves bytes shorter.
DWORD ReadAll(const WholeFileApi& api, HANDLE file, std::string& bytes, const Deadline& deadline);
DWORD WriteAll(const WholeFileApi& api, HANDLE file, uint64_t offset, std::string_view data, const Deadline& deadline);
DWORD SetLength(const WholeFileApi& api, HANDLE file, uint64_t length, const Deadline& deadline);
DWORD SizeOf(const WholeFileApi& api, HANDLE file, uint64_t& size);
// One try, never retried: after a flush that failed, the written data may be lost even
// where a later flush succeeds, so the write has failed.
DWORD Flush(const WholeFileApi& api, HANDLE file);

// What tells that a file is still the one a run read, with the content it read: the file by
// identity (volume and index, the same under every name of it), its size and last write.
struct FileState {
    DWORD volume = 0;
    uint64_t index = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // FILETIME
    DWORD links = 0;
    uint64_t created = 0;
    bool SameFile(const FileState& other) const { return volume == other.volume && index == other.index; }
    bool Unchanged(const FileState& other) const {
        return SameFile(other) && size == other.size && lastWrite == other.lastWrite;
    }
};
DWORD StateOf(HANDLE file, FileState& state);
// The state of the file under path now, without holding it or keeping anyone out.
DWORD StateAt(const WholeFileApi& api, const std::wstring& path, FileState& state);

uint64_t Ticks(const FILETIME& time);
uint64_t SystemTimeNow();
// When the process started, in ticks; 0 where it cannot be told.
uint64_t ProcessStartTicks(HANDLE process);

// Whether a process that made a file at `made` may still be at work: its number is in use
// by a process started no later (numbers are reused). One we may not look into counts as alive.
bool ProcessMayBeAlive(DWORD pid, const FILETIME& made);

// Removes a file of our own making, trying for a moment when something (a virus scanner)
// holds it. A leftover is only a hidden temporary file, never the user's text.
void RemoveOwnFile(const WholeFileApi& api, const std::wstring& path);

}  // namespace files
