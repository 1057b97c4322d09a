#pragma once
#include <windows.h>

#include <string>
#include <string_view>

// A fresh folder under the temporary folder, removed with everything in it at the end.
class SettingsTempFolder {
   public:
    explicit SettingsTempFolder(std::string_view nameHint = "zorvek-settings");
    ~SettingsTempFolder();
    SettingsTempFolder(const SettingsTempFolder&) = delete;
    SettingsTempFolder& operator=(const SettingsTempFolder&) = delete;

    const std::string& Path() const { return path_; }  // UTF-8, no closing backslash
    std::string File(std::string_view name) const;     // Path() + "\" + name

   private:
    std::string path_;
};

// Whole-file bytes through the W functions, so that they work for any path.
void WriteFileBytes(const std::string& utf8Path, std::string_view bytes);
std::string ReadFileBytes(const std::string& utf8Path);  // empty when it cannot be read
bool PathExists(const std::string& utf8Path);
void SetPathAttributes(const std::string& utf8Path, DWORD attributes);
FILETIME LastWriteTime(const std::string& utf8Path);
void RemoveTree(const std::string& utf8Path);
