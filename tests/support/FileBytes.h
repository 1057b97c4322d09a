#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Texts and paths: UTF-8 here, UTF-16 at the W functions.
std::string Utf8(std::wstring_view wide);
std::wstring Wide(std::string_view utf8);

// A whole file's bytes through the W functions, so that they work for any path. A write
// that fails is a test failure; so is reading a file that cannot be opened, except through
// TryReadBytes, which says so with nothing.
bool WriteBytes(const std::wstring& path, std::string_view bytes);
std::string ReadBytes(const std::wstring& path);
std::optional<std::string> TryReadBytes(const std::wstring& path);

// The same for UTF-8 paths; a file that cannot be read reads as empty.
void WriteFileBytes(const std::string& utf8Path, std::string_view bytes);
std::string ReadFileBytes(const std::string& utf8Path);
bool PathExists(const std::string& utf8Path);
void SetPathAttributes(const std::string& utf8Path, DWORD attributes);
FILETIME LastWriteTime(const std::string& utf8Path);

// The volume serial number and file index: what makes a file the same file.
struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::wstring& path);

// The built Zorvek.exe that ctest names in ZORVEK_EXE, as a Windows path (the build machine's
// root is drive Z: under Wine); empty when it is not set.
std::wstring BuiltProgramPath();
