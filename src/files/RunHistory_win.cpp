#include "files/RunHistory_win.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/HistoryEntry.h"
#include "files/InPlaceRewrite_win.h"
#include "files/TempFile_win.h"
#include "platform/WinText_win.h"

namespace mainProc {

namespace {

constexpr std::wstring_view kPrefix = L"zorvek-";
constexpr std::wstring_view kKeptEnd = L".kept";
constexpr std::wstring_view kEntryEnd = L".entry";
constexpr std::wstring_view kNewEntryEnd = L".entry-new";
constexpr size_t kEntriesPerFile = 10;
constexpr uint64_t kLargestTotal = uint64_t{1} << 30;
constexpr size_t kPieceBytes = 1 << 20;
constexpr uint64_t kLargestEntry = 64 * 1024;

bool MakeFolder(const std::wstring& folder) {
    for (const std::wstring& level : {FolderOf(folder.substr(0, folder.size() - 1)), folder}) {
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

// A name no other run takes: the process, the time and a serial.
std::wstring NewName(const std::wstring& folder, std::wstring_view ending) {
    static unsigned serial = 0;
    return Joined({folder, kPrefix, WideDecimal(GetCurrentProcessId()), L"-", WideDecimal(SystemTimeNow()), L"-",
                   WideDecimal(++serial), ending});
}

std::optional<uint64_t> HashOf(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPieceBytes);
    ContentHash hash;
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, piece.get(), kPieceBytes, &got, nullptr) != FALSE) && got > 0) {
        hash.Add(std::string_view(piece.get(), got));
    }
    CloseHandle(file);
    if (!read) return std::nullopt;
    return hash.Value();
}

std::string ReadEntryFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(kLargestEntry, '\0');
    DWORD got = 0;
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) got = 0;
    CloseHandle(file);
    text.resize(got);
    return text;
}

// The entry's temp name: the same name with the ending of a fresh entry.
std::wstring WithEndingReplaced(const std::wstring& path) {
    return Joined({std::wstring_view(path).substr(0, path.size() - kEntryEnd.size()), kNewEntryEnd});
}

// Under a temp name first, flushed, then renamed over: never half an entry.
bool WriteEntryFile(const std::wstring& path, const HistoryEntry& entry) {
    const std::wstring fresh = WithEndingReplaced(path);
    const std::string text = FormatHistoryEntry(entry);
    const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok && MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(fresh.c_str());
    return false;
}

struct StoredEntry {
    std::wstring path;
    HistoryEntry entry;
};

std::vector<StoredEntry> StoredEntries(const std::wstring& folder) {
    std::vector<StoredEntry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Joined({folder, kPrefix, L"*", kEntryEnd}).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !name.ends_with(kEntryEnd)) continue;
        const std::wstring path = Joined({folder, name});
        if (std::optional<HistoryEntry> entry = ParseHistoryEntry(ReadEntryFile(path))) {
            entries.push_back({path, std::move(*entry)});
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

uint64_t SizeAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

void RemoveEntry(const StoredEntry& stored) {
    DeleteFileW(Utf8ToWide(stored.entry.kept).c_str());
    DeleteFileW(stored.path.c_str());
}

// The most the history holds: the smaller of 1 GB and 5 % of its volume's free space.
uint64_t TotalCap(const std::wstring& folder) {
    ULARGE_INTEGER freeBytes = {};
    uint64_t cap = kLargestTotal;
    if (GetDiskFreeSpaceExW(folder.c_str(), &freeBytes, nullptr, nullptr)) cap = std::min(cap, freeBytes.QuadPart / 20);
    return cap;
}

// The oldest go beyond ten a file and beyond the total cap.
void KeepWithinBounds(const std::wstring& folder) {
    const std::vector<StoredEntry> stored = StoredEntries(folder);
    std::vector<HistoryItem> items;
    for (const StoredEntry& one : stored) items.push_back({one.entry, SizeAt(Utf8ToWide(one.entry.kept))});
    const uint64_t cap = TotalCap(folder);
    for (const size_t i : HistoryItemsToRemove(items, kEntriesPerFile, cap)) RemoveEntry(stored[i]);
}

// The process and the time in a name zorvek-<pid>-<time>-<n>.<ending>.
bool MakerOfName(std::wstring_view name, DWORD& pid, uint64_t& time) {
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    uint64_t numbers[2] = {};
    for (uint64_t& number : numbers) {
        size_t digits = 0;
        for (; digits < name.size() && digits < 20 && name[digits] >= L'0' && name[digits] <= L'9'; ++digits) {
            number = number * 10 + static_cast<uint64_t>(name[digits] - L'0');
        }
        if (digits == 0 || digits == name.size() || name[digits] != L'-') return false;
        name.remove_prefix(digits + 1);
    }
    if (numbers[0] > 0xFFFFFFFFu) return false;
    pid = static_cast<DWORD>(numbers[0]);
    time = numbers[1];
    return true;
}

bool SameText(const std::string& a, const std::string& b) {
    return CompareStringOrdinal(Utf8ToWide(a).c_str(), -1, Utf8ToWide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::string NoHistoryText(std::string_view given) {
    return Joined({"「", given, "」には元に戻せる実行の記録がありません。"});
}

std::string ChangedText(std::string_view given, std::string_view kept) {
    return Joined({"「", given,
                   "」は前回の実行の後に変更されているため、元に戻しませんでした。ファイルは変更していません。\n"
                   "実行前の内容は次の場所に残っています。必要なら、このファイルを開いて内容をお使いください。\n",
                   kept});
}

std::string KeptMissingText(std::string_view given, std::string_view kept) {
    return Joined({"「", given,
                   "」の実行前の内容を取っておいたファイルが見つからないため、元に戻しませんでした。ファイルは変更して"
                   "いません。\n",
                   kept});
}

// Puts the kept content under the name in one rename: the kept file itself where it is on
// the same volume (the file then is again the very file the run replaced), else a copy
// beside the target first.
DWORD RenameBack(const WholeFileApi& api, const std::wstring& kept, const std::wstring& target,
                 const FileState& checked) {
    FileState now;
    if (StateAt(api, target, now) != ERROR_SUCCESS || !now.Unchanged(checked)) return ERROR_SHARING_VIOLATION;
    if (MoveFileExW(kept.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ERROR_SUCCESS;
    }
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return LastError();
    TempFile temp(api);
    DWORD error = temp.Create(FolderOf(target), Deadline(api));
    if (error != ERROR_SUCCESS) return error;
    temp.CloseHandle();
    if (!CopyFileW(kept.c_str(), temp.Path().c_str(), FALSE)) return LastError();
    if (!MoveFileExW(temp.Path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastError();
    }
    temp.Keep();
    DeleteFileW(kept.c_str());
    return ERROR_SUCCESS;
}

}  // namespace

std::wstring HistoryFolder() {
    std::wstring folder = RecoveryFolder();
    if (folder.empty()) return folder;
    // ...\Zorvek\recovery\ -> ...\Zorvek\history\ .
    folder.resize(folder.size() - std::wstring_view(L"recovery\\").size());
    return folder + L"history\\";
}

void RemoveInterruptedKeeps() {
    const std::wstring folder = HistoryFolder();
    if (folder.empty()) return;
    std::vector<std::wstring> recorded;
    for (const StoredEntry& one : StoredEntries(folder)) recorded.push_back(Utf8ToWide(one.entry.kept));
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Joined({folder, kPrefix, L"*", kKeptEnd}).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring path = Joined({folder, found.cFileName});
        DWORD pid = 0;
        uint64_t time = 0;
        if (!MakerOfName(found.cFileName, pid, time) || !path.ends_with(kKeptEnd) ||
            std::find_if(recorded.begin(), recorded.end(), [&](const std::wstring& kept) {
                return CompareStringOrdinal(kept.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
            }) != recorded.end()) {
            continue;
        }
        FILETIME made;
        made.dwLowDateTime = static_cast<DWORD>(time);
        made.dwHighDateTime = static_cast<DWORD>(time >> 32);
        if (!ProcessMayBeAlive(pid, made)) DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool KeepsHistory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return true;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring options = FolderOf(path) + L"Zorvek.ini";
    return GetPrivateProfileIntW(L"setup", L"history", 1, options.c_str()) != 0;
}

void ReplacedContent::KeepFile(const std::wstring& path) {
    Drop();
    const std::wstring folder = HistoryFolder();
    if (folder.empty() || !MakeFolder(folder)) return;
    // A file larger than the whole history is converted without an entry.
    if (SizeAt(path) > TotalCap(folder)) return;
    const std::wstring kept = NewName(folder, kKeptEnd);
    if (CreateHardLinkW(kept.c_str(), path.c_str(), nullptr) || CopyFileW(path.c_str(), kept.c_str(), TRUE)) {
        kept_ = kept;
    }
}

bool ReplacedContent::TakeFile(const std::wstring& path) {
    Drop();
    const std::wstring folder = HistoryFolder();
    if (folder.empty() || !MakeFolder(folder)) return false;
    const std::wstring kept = NewName(folder, kKeptEnd);
    if (!MoveFileExW(path.c_str(), kept.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return false;
    kept_ = kept;
    return true;
}

void ReplacedContent::Drop() {
    if (!kept_.empty()) DeleteFileW(std::exchange(kept_, {}).c_str());
}

void ReplacedContent::Record(const WholeFileApi& api, const std::wstring& path, std::string_view given,
                             std::string_view mode) {
    if (kept_.empty()) return;
    FileState state;
    const std::optional<uint64_t> hash = HashOf(path);
    if (!hash || StateAt(api, path, state) != ERROR_SUCCESS) return Drop();
    HistoryEntry entry;
    entry.volume = state.volume;
    entry.fileIndex = state.index;
    entry.time = SystemTimeNow();
    entry.mode = mode;
    entry.size = state.size;
    entry.lastWrite = state.lastWrite;
    entry.hash = *hash;
    entry.target = WideToUtf8(path);
    entry.given = given;
    entry.kept = WideToUtf8(kept_);
    const std::wstring folder = HistoryFolder();
    if (!WriteEntryFile(NewName(folder, kEntryEnd), entry)) return Drop();
    kept_.clear();
    KeepWithinBounds(folder);
}

UndoOutcome UndoLastRun(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    // A write over the file that was interrupted is mended first; the user hears of it, and
    // the next -U takes the run back from there.
    if (std::string mended = MendFile(utf8Path); !mended.empty()) return {false, std::move(mended)};
    std::wstring path;
    DWORD error = ResolveFinalPath(api, FullPath(Utf8ToWide(utf8Path)), path, Deadline(api));
    FileState state;
    if (error == ERROR_SUCCESS) error = StateAt(api, path, state);
    if (error != ERROR_SUCCESS) throw RaisedError(FileErrorRecord(FileAction::Read, utf8Path, error));
    const std::wstring folder = HistoryFolder();
    std::vector<StoredEntry> stored = folder.empty() ? std::vector<StoredEntry>{} : StoredEntries(folder);
    // The last run on this very file; else the last one under its name, which the file has
    // been replaced since.
    const StoredEntry* last = nullptr;
    const StoredEntry* lastByName = nullptr;
    const std::string fullName = WideToUtf8(path);
    for (const StoredEntry& one : stored) {
        if (one.entry.volume == state.volume && one.entry.fileIndex == state.index) {
            if (!last || one.entry.time > last->entry.time) last = &one;
        } else if (SameText(one.entry.target, fullName)) {
            if (!lastByName || one.entry.time > lastByName->entry.time) lastByName = &one;
        }
    }
    if (!last && !lastByName) return {false, NoHistoryText(utf8Path)};
    if (!last) return {false, ChangedText(utf8Path, lastByName->entry.kept)};
    const HistoryEntry entry = last->entry;
    const std::optional<uint64_t> hash = HashOf(path);
    if (!hash) throw RaisedError(FileErrorRecord(FileAction::Read, utf8Path, LastError()));
    if (state.size != entry.size || state.lastWrite != entry.lastWrite || *hash != entry.hash) {
        return {false, ChangedText(utf8Path, entry.kept)};
    }
    const std::wstring kept = Utf8ToWide(entry.kept);
    if (GetFileAttributesW(kept.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DeleteFileW(last->path.c_str());
        return {false, KeptMissingText(utf8Path, entry.kept)};
    }
    if (state.links > 1) {
        // The file keeps its identity and its other names: the kept content goes over it.
        OpenFile held(api);
        error = Attempt(Deadline(api), [&] { return OpenHeld(held, path); });
        FileState now;
        if (error == ERROR_SUCCESS) error = StateOf(held.Handle(), now);
        if (error != ERROR_SUCCESS) throw RaisedError(FileErrorRecord(FileAction::Write, utf8Path, error));
        if (!now.Unchanged(state)) return {false, ChangedText(utf8Path, entry.kept)};
        RewriteInPlace(api, held.Handle(), path, kept);
        DeleteFileW(kept.c_str());
    } else {
        error = RenameBack(api, kept, path, state);
        if (error != ERROR_SUCCESS) throw RaisedError(FileErrorRecord(FileAction::Write, utf8Path, error));
    }
    DeleteFileW(last->path.c_str());
    // The run before, if the file now holds what it left, is bound to the file as it is now:
    // the next -U steps back once more.
    FileState restored;
    const std::optional<uint64_t> restoredHash = HashOf(path);
    if (!restoredHash || StateAt(api, path, restored) != ERROR_SUCCESS) return {true, {}};
    const StoredEntry* before = nullptr;
    for (const StoredEntry& one : stored) {
        if (&one == last || !SameText(one.entry.target, fullName) || one.entry.time > entry.time) continue;
        if (!before || one.entry.time > before->entry.time) before = &one;
    }
    if (before && before->entry.size == restored.size && before->entry.hash == *restoredHash) {
        HistoryEntry rebound = before->entry;
        rebound.volume = restored.volume;
        rebound.fileIndex = restored.index;
        rebound.lastWrite = restored.lastWrite;
        if (!(rebound == before->entry)) WriteEntryFile(before->path, rebound);
    }
    return {true, {}};
}

}  // namespace mainProc
