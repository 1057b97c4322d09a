/*
 * Test-side file helpers on wide Windows paths: a scratch folder made under the temporary folder
 * and deleted with its contents when the object ends, whole-file writes and reads that report
 * failures through gtest, the built program's path from the environment, and a file's identity
 * from its volume serial number and file index. ScratchFolder names each folder by process id and
 * a counter shared by every instance in the process, so folders of concurrent test processes and
 * of successive instances don't meet, and a leftover folder of the same name is removed before
 * creating it.
 */
#include "support/CoreWinFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/WinText_win.h"

namespace {

// Deletes children before the folder itself, since RemoveDirectoryW only removes an empty folder;
// the result of each delete is ignored.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // These two entries must be skipped or the walk would recurse into the folder itself
            // and its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            // Clears read-only and other attributes so that the delete that follows is not
            // refused.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
    // Shared by every instance in the process; serial++ hands out 0, 1, 2 and so on, so the second
    // folder of process 1234 ends in "1234_1".
    static std::atomic<unsigned> serial{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + L"Ünïcødé 文書 " + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(serial++);
    // A process that reused this id could have left a folder of the same name behind; without this
    // CreateDirectoryW would fail on it.
    RemoveTree(path_);
    if (!CreateDirectoryW(path_.c_str(), nullptr)) ADD_FAILURE() << "cannot create " << Utf8(path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::vector<std::wstring> ScratchFolder::Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // FindFirstFileW/FindNextFileW give no promised order, so the names are sorted for stable
    // comparisons.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file; share mode 0 keeps other openers out while writing.
    // On failure ASSERT_NE returns from this function at once.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path) << " error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    CloseHandle(file);
}

std::string ReadBytes(const std::wstring& path) {
    // The share flags let it read a file another handle still holds open for writing or deleting.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << Utf8(path) << " error " << GetLastError();
        return {};
    }
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    // ReadFile may deliver fewer bytes than the size reported, so the string is cut to what
    // arrived.
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

std::string Utf8(const std::wstring& wide) { return WideToUtf8(wide); }

std::wstring BuiltProgramPath() {
    const char* path = std::getenv("ZORVEK_EXE");
    if (path == nullptr) return {};
    std::wstring program = Utf8ToWide(path);
    // A path starting with a slash is taken to be under drive Z:, and every slash becomes a
    // backslash: "/build/Zorvek.exe" gives "Z:\build\Zorvek.exe".
    if (!program.empty() && program.front() == L'/') program = L"Z:" + program;
    for (wchar_t& c : program) c = c == L'/' ? L'\\' : c;
    return program;
}

FileIdentity IdentityOf(const std::wstring& path) {
    FileIdentity identity;
    // Access 0 is enough for GetFileInformationByHandle, and FILE_FLAG_BACKUP_SEMANTICS lets
    // folders open too; a failure returns the default-constructed identity.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info)) {
        identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    }
    CloseHandle(file);
    return identity;
}
