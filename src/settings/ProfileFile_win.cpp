#include "settings/ProfileFile_win.h"

#include <windows.h>

#include "platform/FileSystem_win.h"
#include "platform/WinText_win.h"

namespace {
constexpr DWORD kValueUnits = 4095;  // the longest value and its NUL
}

std::string ProfileFile::Value(std::string_view section, std::string_view key) const {
    if (path_.empty() || !OrdinaryFileExists(path_)) return {};
    std::wstring buffer(kValueUnits, L'\0');
    const DWORD length = GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), L"",
                                                  buffer.data(), kValueUnits, Utf8ToWide(path_).c_str());
    buffer.resize(length);
    return WideToUtf8(buffer);
}
