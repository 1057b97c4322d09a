/*
 * Reads one value of a profile file through the wide profile function, converting section, key and
 * path from UTF-8 and the value back to UTF-8.
 */
#include "settings/ProfileFile_win.h"

#include <windows.h>

#include "platform/FileSystem_win.h"
#include "platform/WinText_win.h"

namespace settings {

namespace {
constexpr DWORD kValueUnits = 4095;  // the longest value and its NUL
}

std::string ProfileFile::Value(std::string_view section, std::string_view key) const {
    if (path_.empty() || !platform::OrdinaryFileExists(path_)) return {};
    std::wstring buffer(kValueUnits, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(platform::Utf8ToWide(section).c_str(), platform::Utf8ToWide(key).c_str(), L"",
                                 buffer.data(), kValueUnits, platform::Utf8ToWide(path_).c_str());
    // The returned count leaves out the NUL, so this drops the unused buffer; a longer value
    // arrives already cut.
    buffer.resize(length);
    return platform::WideToUtf8(buffer);
}

}  // namespace settings
