#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A fresh folder under the temporary folder, with a name outside code page 932 (blanks but
// no dash, so that it also works unquoted on a command line), removed
// with everything in it (attributes cleared first) when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Every entry name in the folder, sorted, hidden ones included, "." and ".." left out.
    std::vector<std::wstring> Names() const;

private:
    std::wstring path_;
};

void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
std::string Utf8(const std::wstring& wide);
// The built Zorvek.exe that ctest names in ZORVEK_EXE, as a Windows path (the build machine's
// root is drive Z: under Wine); empty when it is not set.
std::wstring BuiltProgramPath();
// The volume serial number and file index: what makes a file the same file.
struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::wstring& path);
