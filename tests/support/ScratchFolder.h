#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Removes the file or the folder with everything in it, read-only and hidden entries too.
void RemoveTree(const std::wstring& path);

// A name in plain ASCII, for the tests of the code page's own (ANSI) functions.
inline constexpr std::wstring_view kAnsiFolderName = L"zorvek-settings-";

// A fresh folder under the temporary folder for one test, named by `name`, the process and a
// serial number, and removed with everything in it when the test ends. By default its name
// lies outside code page 932 and holds blanks (no dash, so that it also works unquoted on a
// command line).
class ScratchFolder {
   public:
    explicit ScratchFolder(std::wstring_view name = L"Ünïcødé 文書 ");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }  // no closing backslash
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The same in UTF-8, for the code that takes UTF-8 paths.
    std::string Utf8Path() const;
    std::string File(std::string_view name) const;
    // Every entry name in the folder, sorted, hidden ones included, "." and ".." left out.
    std::vector<std::wstring> Names() const;

   private:
    std::wstring path_;
};

// Every entry name in a folder (with or without its closing backslash), sorted, hidden ones
// included, "." and ".." left out; none when the folder cannot be read.
std::vector<std::wstring> NamesIn(const std::wstring& folder);
