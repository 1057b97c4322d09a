/*
 * Gives the Windows tests a private scratch folder under the system temporary folder, plus
 * whole-file helpers that take UTF-8 paths and convert them to wide strings for the W functions.
 * SettingsTempFolder builds a unique folder name, clears anything already there and creates the
 * folder. Its destructor deletes the whole tree through RemoveTree, which tests may also call
 * directly. Most helpers report failures through gtest checks, while ReadFileBytes returns an
 * empty string instead.
 */
#include "support/settingsFiles.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/WinText_win.h"

namespace {

std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8); }

}  // namespace

SettingsTempFolder::SettingsTempFolder(std::string_view nameHint) {
    // Shared by every instance in the process, so two folders made with the same hint in one
    // process still get different names, for example hint-4120-0 and hint-4120-1.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::string base = WideToUtf8(temp);
    // GetTempPathW ends its result with a backslash. Dropping it keeps Path() free of a closing
    // backslash, and the separator is added back explicitly.
    if (!base.empty() && base.back() == '\\') base.pop_back();
    path_ = base + "\\" + std::string(nameHint) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++);
    // Clears a tree left by an earlier process that had the same id, so the folder starts empty.
    RemoveTree(path_);
    if (!CreateDirectoryW(Wide(path_).c_str(), nullptr)) ADD_FAILURE() << "cannot create " << path_;
}

SettingsTempFolder::~SettingsTempFolder() { RemoveTree(path_); }

std::string SettingsTempFolder::File(std::string_view name) const { return path_ + "\\" + std::string(name); }

void WriteFileBytes(const std::string& utf8Path, std::string_view bytes) {
    HANDLE file =
        CreateFileW(Wide(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write " << utf8Path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(written, bytes.size());
}

std::string ReadFileBytes(const std::string& utf8Path) {
    HANDLE file = CreateFileW(Wide(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

bool PathExists(const std::string& utf8Path) {
    return GetFileAttributesW(Wide(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetPathAttributes(const std::string& utf8Path, DWORD attributes) {
    EXPECT_TRUE(SetFileAttributesW(Wide(utf8Path).c_str(), attributes)) << utf8Path;
}

FILETIME LastWriteTime(const std::string& utf8Path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // data starts zeroed, so a path that cannot be queried yields an all-zero time.
    GetFileAttributesExW(Wide(utf8Path).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

void RemoveTree(const std::string& utf8Path) {
    const std::wstring path = Wide(utf8Path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Clearing the attributes first lets read-only files and folders be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") RemoveTree(utf8Path + "\\" + WideToUtf8(name));
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // Runs only after every entry has been removed, since RemoveDirectoryW needs an empty folder.
    RemoveDirectoryW(path.c_str());
}
