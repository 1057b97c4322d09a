/*
 * Converts text between UTF-8 and UTF-16 and wraps the W file functions for tests. It covers
 * whole-file reads and writes, existence, attributes, last write time, file identity, and the
 * built program's path. The wide functions do the file work, and the UTF-8 entry points convert
 * their path with Wide first. WriteBytes, ReadBytes and SetPathAttributes report a failure as a
 * gtest failure; the other functions give an empty, zeroed or nullopt result instead.
 */
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    // The first call, with no buffer, returns the byte count. The second fills a string of exactly
    // that size, so no terminating null ends up in the result.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

bool WriteBytes(const std::wstring& path, std::string_view bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other handles out while the
    // write is under way.
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot write " << Utf8(path) << ", error " << GetLastError();
        return false;
    }
    DWORD written = 0;
    // A short write also counts as a failure, not only a false return from WriteFile.
    const bool wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    if (!wrote) ADD_FAILURE() << "wrote " << written << " of " << bytes.size() << " bytes to " << Utf8(path);
    return wrote;
}

std::optional<std::string> TryReadBytes(const std::wstring& path) {
    // Full sharing lets this open a file that another handle already holds for writing or
    // deleting.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    std::string chunk(65536, '\0');
    DWORD got = 0;
    // Reads 64 KiB chunks until ReadFile reports zero bytes at the end of the file. A read error
    // also stops the loop, and whatever was read so far is returned.
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0) {
        bytes.append(chunk, 0, got);
    }
    CloseHandle(file);
    return bytes;
}

std::string ReadBytes(const std::wstring& path) {
    std::optional<std::string> bytes = TryReadBytes(path);
    // GetLastError still holds the error from the failed open, because TryReadBytes returns
    // straight after it.
    if (!bytes) ADD_FAILURE() << "cannot open " << Utf8(path) << ", error " << GetLastError();
    return bytes.value_or(std::string());
}

void WriteFileBytes(const std::string& utf8Path, std::string_view bytes) { WriteBytes(Wide(utf8Path), bytes); }

// Unlike ReadBytes, a file that cannot be opened does not count as a test failure here.
std::string ReadFileBytes(const std::string& utf8Path) { return TryReadBytes(Wide(utf8Path)).value_or(std::string()); }

bool PathExists(const std::string& utf8Path) {
    return GetFileAttributesW(Wide(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetPathAttributes(const std::string& utf8Path, DWORD attributes) {
    EXPECT_TRUE(SetFileAttributesW(Wide(utf8Path).c_str(), attributes)) << utf8Path;
}

FILETIME LastWriteTime(const std::string& utf8Path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The result of the call is not checked. Because data starts zeroed, a missing path yields a
    // zero FILETIME.
    GetFileAttributesExW(Wide(utf8Path).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

FileIdentity IdentityOf(const std::wstring& path) {
    FileIdentity identity;
    // Access 0 asks for no read or write rights, and FILE_FLAG_BACKUP_SEMANTICS allows folders to
    // be opened too. A path that cannot be opened returns the all-zero identity, so two missing
    // paths compare equal.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info)) {
        identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    }
    CloseHandle(file);
    return identity;
}

std::wstring BuiltProgramPath() {
    const char* path = std::getenv("ZORVEK_EXE");
    if (path == nullptr) return {};
    std::wstring program = Wide(path);
    // A Unix-style absolute path is put on drive Z:. For example, "/build/Zorvek.exe" becomes
    // "Z:\build\Zorvek.exe" once the slashes are turned.
    if (!program.empty() && program.front() == L'/') program = L"Z:" + program;
    for (wchar_t& c : program) c = c == L'/' ? L'\\' : c;
    return program;
}
