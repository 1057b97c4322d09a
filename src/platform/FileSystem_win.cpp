#include "platform/FileSystem_win.h"

#include <windows.h>

#include "base/ErrorRecord.h"
#include "platform/FolderSearch_win.h"
#include "platform/WinText_win.h"

namespace platform {

// The attribute bits that portable code tests.
static_assert(kAttrReadOnly == FILE_ATTRIBUTE_READONLY);
static_assert(kAttrFolder == FILE_ATTRIBUTE_DIRECTORY);

namespace {

// The length of a leading \\?\ long-path prefix: its question mark is part of the path's
// form, not a wildcard.
size_t PrefixLength(std::wstring_view path) { return path.starts_with(L"\\\\?\\") ? 4 : 0; }

}  // namespace

bool OrdinaryFileExists(std::string_view utf8Path) {
    if (utf8Path.empty()) return false;
    std::wstring pattern = Utf8ToWide(utf8Path);
    // "folder\" lists the folder's contents.
    if (pattern.back() == L'\\' || pattern.back() == L'/') pattern += L'*';
    constexpr DWORD kSkipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    bool found = false;
    ForEachFound(pattern, [&](const WIN32_FIND_DATAW& entry) {
        found = (entry.dwFileAttributes & kSkipped) == 0;
        return !found;
    });
    return found;
}

uint32_t PathAttributes(std::string_view utf8Path) {
    const std::wstring path = Utf8ToWide(utf8Path);
    if (path.empty() || path.find_first_of(L"*?", PrefixLength(path)) != std::wstring::npos) {
        base::RaiseInvalidArgument("ファイルの属性を読み取れません。");
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) base::RaiseInvalidArgument("ファイルの属性を読み取れません。");
    return attributes;
}

}  // namespace platform
