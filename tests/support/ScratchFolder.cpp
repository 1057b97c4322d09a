/*
 * Creates folders for single tests under the temporary folder, removes file trees recursively, and
 * lists a folder's entries in sorted order. Each folder name combines the given name, the process
 * id and a serial number, which keeps concurrent processes and several folders within one process
 * apart. The constructor first removes any leftover at that path, and the destructor removes the
 * whole tree.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "support/FileBytes.h"

void RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Clearing the attributes first lets read-only files and folders be deleted. The attributes
    // were read beforehand so the code still knows whether this is a folder.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Every child is removed before the folder itself, recursing as deep as the tree goes.
            if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // If anything inside the folder could not be removed, this fails without any report.
    RemoveDirectoryW(path.c_str());
}

ScratchFolder::ScratchFolder(std::wstring_view name) {
    // Atomic, so that folders created from several threads still get distinct numbers.
    static std::atomic<unsigned> serial{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // For example, the name "x" in process 1234 gives "<temp>x1234_0" first and "<temp>x1234_1"
    // next. GetTempPathW already ends with a backslash, so no separator is added.
    path_ = std::wstring(temp) + std::wstring(name) + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(serial++);
    RemoveTree(path_);
    if (!CreateDirectoryW(path_.c_str(), nullptr)) ADD_FAILURE() << "cannot create " << Utf8(path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::string ScratchFolder::Utf8Path() const { return Utf8(path_); }

std::string ScratchFolder::File(std::string_view name) const { return Utf8Path() + "\\" + std::string(name); }

std::vector<std::wstring> ScratchFolder::Names() const { return NamesIn(path_); }

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    // Building the pattern this way avoids a doubled backslash when the folder is given with a
    // closing backslash.
    const std::wstring pattern = folder.ends_with(L'\\') ? folder + L"*" : folder + L"\\*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // Sorting gives a fixed order, so tests can compare the result with an expected list.
    std::sort(names.begin(), names.end());
    return names;
}
