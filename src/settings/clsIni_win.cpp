#include "settings/clsIni_win.h"

#include <windows.h>

#include <algorithm>

#include "base/ErrorRecord.h"
#include "platform/FileSystem_win.h"
#include "platform/WinText_win.h"

namespace {

constexpr int32_t kDefaultStrSize = 4095;
constexpr int32_t kDefaultSectionSize = 32767;
constexpr int32_t kMinStrSize = 1;
constexpr int32_t kMinSectionSize = 2;

// The wide profile functions take any path, also one outside the ANSI code page, and keep
// a file in the encoding it has: a file without a byte-order mark is read and written in
// the ANSI code page.
std::wstring Wide(std::string_view utf8) { return Utf8ToWide(utf8); }

// The path for a reading member: none when the ordinary-file search does not find the file,
// which the reading members then treat as missing.
std::optional<std::wstring> ExistingProfilePath(const std::string& fileName) {
    if (fileName.empty() || !OrdinaryFileExists(fileName)) return std::nullopt;
    return Wide(fileName);
}

// The path for a writing member: none for a file marked read-only. The platform refuses
// that write itself, except when it runs with rights that ignore the mark (Wine as root);
// checking here keeps the owner's mark on every platform.
std::optional<std::wstring> WritableProfilePath(const std::string& fileName) {
    if (fileName.empty()) return std::nullopt;
    const std::wstring path = Wide(fileName);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return std::nullopt;
    return path;
}

std::wstring_view BeforeFirstNul(const std::wstring& buffer) {
    return std::wstring_view(buffer).substr(0, buffer.find(L'\0'));
}

// A list the platform closed with two NULs, without them: entries separated by one NUL.
std::wstring_view BeforeDoubleNul(const std::wstring& buffer) {
    const std::wstring_view text(buffer);
    const auto end = text.find(std::wstring_view(L"\0\0", 2));
    if (end != std::wstring_view::npos) return text.substr(0, end);
    const auto last = text.find_last_not_of(L'\0');
    return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

}  // namespace

void clsIni::Class_Initialize() {
    StrSize = kDefaultStrSize;
    SectionSize = kDefaultSectionSize;
}

// A size below its limit is the caller's mistake, so it fails whether or not the file exists.
std::string clsIni::Str(std::string_view section, std::string_view key) const {
    if (StrSize < kMinStrSize) RaiseInvalidArgument();
    const auto path = ExistingProfilePath(FileName);
    if (!path) return {};
    std::wstring buffer(static_cast<size_t>(StrSize), L'\0');
    GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(), static_cast<DWORD>(StrSize),
                             path->c_str());
    return WideToUtf8(BeforeFirstNul(buffer));
}

void clsIni::Str(std::string_view section, std::string_view key, std::string_view newValue) const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(newValue).c_str(), path->c_str());
}

int32_t clsIni::Num(std::string_view section, std::string_view key) const {
    const auto path = ExistingProfilePath(FileName);
    if (!path) return 0;
    return static_cast<int32_t>(GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), 0, path->c_str()));
}

void clsIni::Num(std::string_view section, std::string_view key, int32_t newValue) const {
    Str(section, key, std::to_string(newValue));
}

std::string clsIni::Section(std::string_view sectionName) const {
    if (SectionSize < kMinSectionSize) RaiseInvalidArgument();
    const auto path = ExistingProfilePath(FileName);
    if (!path) return {};
    std::wstring buffer(static_cast<size_t>(SectionSize), L'\0');
    GetPrivateProfileSectionW(Wide(sectionName).c_str(), buffer.data(), static_cast<DWORD>(SectionSize), path->c_str());
    return WideToUtf8(BeforeDoubleNul(buffer));
}

// The platform wants every entry closed by a NUL and the list by one more, while a section
// text has no NUL after its last entry: both are added here, so that what Section read gives
// can be written back as it is. A text already closed gains only NULs the platform ignores.
void clsIni::Section(std::string_view sectionName, std::string_view newValue) const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    std::wstring entries = Wide(newValue);
    entries += L'\0';  // c_str() adds the closing one
    WritePrivateProfileSectionW(Wide(sectionName).c_str(), entries.c_str(), path->c_str());
}

std::optional<std::vector<std::string>> clsIni::SectionNames() const {
    if (SectionSize < kMinSectionSize) RaiseInvalidArgument();
    const auto path = ExistingProfilePath(FileName);
    if (!path) return std::nullopt;
    std::wstring buffer(static_cast<size_t>(SectionSize), L'\0');
    GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(SectionSize), path->c_str());
    std::vector<std::string> names;
    const std::wstring_view list = BeforeDoubleNul(buffer);
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(L'\0', start), list.size());
        names.push_back(WideToUtf8(list.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

void clsIni::Flush() const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    WritePrivateProfileSectionW(nullptr, nullptr, path->c_str());
}
