/*
 * Carries out the single Windows file steps that whole-file reads and rewrites are built from,
 * each wrapped in Attempt so that a failure is retried through Deadline::Retry until it proves
 * lasting or the shared retry budget runs out. Reads and writes go in chunks at explicit offsets
 * through the WholeFileApi, so a retry repeats exactly the same byte range. FileState snapshots,
 * taken from a handle or a path, let callers tell whether a file is still the one they read. The
 * static_asserts tie the portable WinError numbers to the Windows headers.
 */
#include "files/FileSteps_win.h"

#include <algorithm>

namespace files {

// The Windows error numbers that the portable file errors tell apart.
static_assert(WinError::kFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(WinError::kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(WinError::kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(WinError::kNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(WinError::kOutOfMemory == ERROR_OUTOFMEMORY);
static_assert(WinError::kInvalidDrive == ERROR_INVALID_DRIVE);
static_assert(WinError::kWriteProtect == ERROR_WRITE_PROTECT);
static_assert(WinError::kCrc == ERROR_CRC);
static_assert(WinError::kWriteFault == ERROR_WRITE_FAULT);
static_assert(WinError::kReadFault == ERROR_READ_FAULT);
static_assert(WinError::kGenFailure == ERROR_GEN_FAILURE);
static_assert(WinError::kSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(WinError::kLockViolation == ERROR_LOCK_VIOLATION);
static_assert(WinError::kHandleDiskFull == ERROR_HANDLE_DISK_FULL);
static_assert(WinError::kNotSupported == ERROR_NOT_SUPPORTED);
static_assert(WinError::kBadNetPath == ERROR_BAD_NETPATH);
static_assert(WinError::kNetNameDeleted == ERROR_NETNAME_DELETED);
static_assert(WinError::kBadNetName == ERROR_BAD_NET_NAME);
static_assert(WinError::kDiskFull == ERROR_DISK_FULL);
static_assert(WinError::kInvalidName == ERROR_INVALID_NAME);
static_assert(WinError::kBadPathName == ERROR_BAD_PATHNAME);
static_assert(WinError::kFileTooLarge == ERROR_FILE_TOO_LARGE);
static_assert(WinError::kDirectory == ERROR_DIRECTORY);
static_assert(WinError::kDeletePending == ERROR_DELETE_PENDING);
static_assert(WinError::kIoDevice == ERROR_IO_DEVICE);
static_assert(WinError::kUserMappedFile == ERROR_USER_MAPPED_FILE);
// kDiskQuotaExceeded (1295, ERROR_DISK_QUOTA_EXCEEDED) has no name in MinGW's headers.

bool Deadline::Retry(DWORD error) const {
    // A lasting error fails at once even with time left; otherwise the clock is compared with the
    // end fixed when the Deadline was made, so every step sharing one Deadline draws on one
    // budget.
    if (IsLastingFileError(error) || api_.Clock() >= end_) return false;
    // The pause comes before saying yes, so the caller's next try always follows it.
    api_.Pause(api_.RetryPauseMs);
    return true;
}

namespace {

// Bytes per ReadFile or WriteFile call: some network redirectors refuse very large single
// transfers, and a loop handles short transfers anyway.
constexpr size_t kChunk = size_t{16} << 20;

// The result is at most kChunk: for 40 MiB in total the chunks are 16, 16 and 8 MiB, and 16 MiB
// fits a DWORD. done must not exceed total, or the subtraction wraps.
DWORD ChunkAt(size_t done, size_t total) { return static_cast<DWORD>(std::min(total - done, kChunk)); }

// Reads and writes name their offset, so a retried one cannot skip or repeat bytes.
OVERLAPPED At(uint64_t offset) {
    // The structure is zeroed so that no event or leftover field is used. The 64-bit offset is
    // split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

// ERROR_SUCCESS is 0, so an unset error would read as success to Attempt and to the callers;
// ERROR_GEN_FAILURE stands in for it.
DWORD LastError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

// The default leaveAt of Attempt: no error sends the caller another way early.
bool Never(DWORD) { return false; }

// The trailing separator is kept, so C:\a\b.txt gives C:\a\. A name with no separator gives an
// empty string, because npos + 1 wraps to 0.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

bool OpenForReading(OpenFile& file, const std::wstring& path) {
    return file.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

bool OpenHeld(OpenFile& file, const std::wstring& path) {
    return file.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

// The file is opened with attribute access only and every sharing mode, so a file others hold can
// still be resolved. The open is retried within the deadline, and its failure is returned with
// final untouched.
DWORD ResolveFinalPath(const WholeFileApi& api, const std::wstring& path, std::wstring& final,
                       const Deadline& deadline) {
    OpenFile file(api);
    const DWORD error = Attempt(deadline, [&] {
        return file.Open(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING, 0);
    });
    if (error != ERROR_SUCCESS) return error;
    // final is set to the full path first, so it keeps that value wherever the final-path query
    // fails below.
    final = FullPath(path);
    std::wstring resolved(MAX_PATH, L'\0');
    // Two tries suffice. A buffer that is too small makes the call return the size needed,
    // counting the terminator, and a length below the buffer size is the path without it. For
    // example, a 300-character path against 260 returns 301; the buffer grows to 302, and the
    // second call returns 300.
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD length = GetFinalPathNameByHandleW(file.Handle(), resolved.data(),
                                                       static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) break;
        if (length < resolved.size()) {
            resolved.resize(length);
            final = std::move(resolved);
            break;
        }
        resolved.resize(length + 1);
    }
    return ERROR_SUCCESS;
}

DWORD ReadAt(const WholeFileApi& api, HANDLE file, uint64_t offset, char* buffer, DWORD size, DWORD& got,
             const Deadline& deadline) {
    return Attempt(deadline, [&] {
        OVERLAPPED at = At(offset);
        got = 0;
        // An offset read past the end fails with ERROR_HANDLE_EOF. That is taken as success with
        // got 0, which ReadAll treats as the end of the file.
        return api.Read(file, buffer, size, &got, &at) != FALSE || GetLastError() == ERROR_HANDLE_EOF;
    });
}

// bytes must be sized beforehand to the expected length. Reading stops at that size or at the
// first empty read, so a file that grew yields only its first bytes.size() bytes.
DWORD ReadAll(const WholeFileApi& api, HANDLE file, std::string& bytes, const Deadline& deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD error = ReadAt(api, file, done, bytes.data() + done, ChunkAt(done, bytes.size()), got, deadline);
        if (error != ERROR_SUCCESS) return error;
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return ERROR_SUCCESS;
}

DWORD WriteAll(const WholeFileApi& api, HANDLE file, uint64_t offset, std::string_view data, const Deadline& deadline) {
    size_t done = 0;
    while (done < data.size()) {
        DWORD put = 0;
        const DWORD error = Attempt(deadline, [&] {
            OVERLAPPED at = At(offset + done);
            put = 0;
            return api.Write(file, data.data() + done, ChunkAt(done, data.size()), &put, &at) != FALSE;
        });
        if (error != ERROR_SUCCESS) return error;
        // A write that succeeds but puts no bytes would never advance the loop, so it is reported
        // as a write fault.
        if (put == 0) return ERROR_WRITE_FAULT;
        done += put;
    }
    return ERROR_SUCCESS;
}

DWORD SetLength(const WholeFileApi& api, HANDLE file, uint64_t length, const Deadline& deadline) {
    return Attempt(deadline, [&] {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(length);
        // The seek and the cut are retried together, so a failed SetEnd repeats the seek before
        // trying again.
        return api.Seek(file, position, nullptr, FILE_BEGIN) && api.SetEnd(file);
    });
}

DWORD SizeOf(const WholeFileApi& api, HANDLE file, uint64_t& size) {
    LARGE_INTEGER got = {};
    // The step gets a fresh Deadline of its own, with the full budget, rather than one from the
    // caller. On failure got stays zero, so size is 0 alongside the error.
    const DWORD error = Attempt(Deadline(api), [&] { return api.GetSize(file, &got) != FALSE; });
    size = static_cast<uint64_t>(got.QuadPart);
    return error;
}

DWORD Flush(const WholeFileApi& api, HANDLE file) { return api.Flush(file) ? ERROR_SUCCESS : LastError(); }

// The two FILETIME halves are joined into one 64-bit count of 100-nanosecond intervals, so times
// compare as plain integers.
uint64_t Ticks(const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

uint64_t SystemTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

uint64_t ProcessStartTicks(HANDLE process) {
    FILETIME created, exited, kernel, user;
    // 0 is returned when the times cannot be had, which ProcessMayBeAlive counts as a start no
    // later than any file.
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return Ticks(created);
}

DWORD StateOf(HANDLE file, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info)) return LastError();
    state.volume = info.dwVolumeSerialNumber;
    // volume and index identify the file under every one of its names; links is what
    // HeldTarget::Linked reads.
    state.index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    state.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    state.lastWrite = Ticks(info.ftLastWriteTime);
    state.created = Ticks(info.ftCreationTime);
    state.links = info.nNumberOfLinks;
    return ERROR_SUCCESS;
}

DWORD StateAt(const WholeFileApi& api, const std::wstring& path, FileState& state) {
    OpenFile file(api);
    // The open uses attribute access and every sharing mode and is not retried, so looking keeps
    // no one out. OpenFile closes the handle on return.
    if (!file.Open(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                   0)) {
        return LastError();
    }
    return StateOf(file.Handle(), state);
}

// Alive is "not yet signalled": an exit code of 259 (STILL_ACTIVE) is also a process's own
// way to end.
bool ProcessMayBeAlive(DWORD pid, const FILETIME& made) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    // OpenProcess fails with ERROR_INVALID_PARAMETER when no process has that number; any other
    // failure, such as access denied, counts as alive.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: someone's, alive
    // A start that cannot be told (0) counts as no later.
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT && ProcessStartTicks(process) <= Ticks(made);
    CloseHandle(process);
    return alive;
}

void RemoveOwnFile(const WholeFileApi& api, const std::wstring& path) {
    // At most 20 tries, without a deadline and with the default pause rather than the api's
    // RetryPauseMs. A missing file or folder counts as removed, and after the last try the file is
    // left in place.
    for (int tries = 0; tries < 20; ++tries) {
        if (api.Delete(path.c_str())) return;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        Sleep(WholeFileApi::kDefaultRetryPauseMs);
    }
}

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small; both
    // cases give an empty string, meaning no folder.
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

std::wstring FullPath(const std::wstring& path) {
    // The first call asks for the size including the terminator, and the second returns the length
    // without it. A failure, or a result that no longer fits, returns the path as given.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

}  // namespace files
