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

std::optional<std::string> ExactAnsi(std::string_view utf8) {
    std::string ansi = Utf8ToAnsi(utf8);
    if (AnsiToUtf8(ansi) != utf8) return std::nullopt;
    return ansi;
}

// The file's path as the ANSI profile functions can take it. Converting a character the
// code page lacks would give '?' or a look-alike, which names no file or another one; such
// a path goes in its short form (8.3 names are ASCII), taken of its longest existing part so
// that a file still to be created is reached too. No path when even that is not exact (8.3
// names turned off on the volume): the file cannot be reached through these functions.
std::optional<std::string> ProfilePath(const std::string& fileName) {
    if (fileName.empty()) return std::nullopt;
    if (auto ansi = ExactAnsi(fileName)) return ansi;
    const std::wstring path = Utf8ToWide(fileName);
    for (size_t end = path.size(); end != std::wstring::npos && end > 0; end = path.find_last_of(L"\\/", end - 1)) {
        const std::wstring head = path.substr(0, end);
        const DWORD size = GetShortPathNameW(head.c_str(), nullptr, 0);
        if (size == 0) continue;
        std::wstring shortHead(size, L'\0');
        const DWORD length = GetShortPathNameW(head.c_str(), shortHead.data(), size);
        if (length == 0 || length >= size) continue;
        shortHead.resize(length);
        return ExactAnsi(WideToUtf8(shortHead + path.substr(end)));
    }
    return std::nullopt;
}

// The path for a reading member: none when the ordinary-file search does not find the file,
// which the reading members then treat as missing.
std::optional<std::string> ExistingProfilePath(const std::string& fileName) {
    if (!OrdinaryFileExists(fileName)) return std::nullopt;
    return ProfilePath(fileName);
}

// The path for a writing member: none for a file marked read-only. The platform refuses
// that write itself, except when it runs with rights that ignore the mark (Wine as root);
// checking here keeps the owner's mark on every platform.
std::optional<std::string> WritableProfilePath(const std::string& fileName) {
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(fileName).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return std::nullopt;
    return ProfilePath(fileName);
}

std::string Ansi(std::string_view utf8) { return Utf8ToAnsi(utf8); }

std::string_view BeforeFirstNul(const std::string& buffer) {
    return std::string_view(buffer).substr(0, buffer.find('\0'));
}

// A list the platform closed with two NULs, without them: entries separated by one NUL.
std::string_view BeforeDoubleNul(const std::string& buffer) {
    const std::string_view text(buffer);
    const auto end = text.find(std::string_view("\0\0", 2));
    if (end != std::string_view::npos) return text.substr(0, end);
    const auto last = text.find_last_not_of('\0');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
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
    std::string buffer(static_cast<size_t>(StrSize), '\0');
    GetPrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), "", buffer.data(), static_cast<DWORD>(StrSize),
                             path->c_str());
    return AnsiToUtf8(BeforeFirstNul(buffer));
}

void clsIni::Str(std::string_view section, std::string_view key, std::string_view newValue) const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    WritePrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), Ansi(newValue).c_str(), path->c_str());
}

int32_t clsIni::Num(std::string_view section, std::string_view key) const {
    const auto path = ExistingProfilePath(FileName);
    if (!path) return 0;
    return static_cast<int32_t>(GetPrivateProfileIntA(Ansi(section).c_str(), Ansi(key).c_str(), 0, path->c_str()));
}

void clsIni::Num(std::string_view section, std::string_view key, int32_t newValue) const {
    Str(section, key, std::to_string(newValue));
}

std::string clsIni::Section(std::string_view sectionName) const {
    if (SectionSize < kMinSectionSize) RaiseInvalidArgument();
    const auto path = ExistingProfilePath(FileName);
    if (!path) return {};
    std::string buffer(static_cast<size_t>(SectionSize), '\0');
    GetPrivateProfileSectionA(Ansi(sectionName).c_str(), buffer.data(), static_cast<DWORD>(SectionSize), path->c_str());
    return AnsiToUtf8(BeforeDoubleNul(buffer));
}

// The platform wants every entry closed by a NUL and the list by one more, while a section
// text has no NUL after its last entry: both are added here, so that what Section read gives
// can be written back as it is. A text already closed gains only NULs the platform ignores.
void clsIni::Section(std::string_view sectionName, std::string_view newValue) const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    std::string entries = Ansi(newValue);
    entries += '\0';  // c_str() adds the closing one
    WritePrivateProfileSectionA(Ansi(sectionName).c_str(), entries.c_str(), path->c_str());
}

std::optional<std::vector<std::string>> clsIni::SectionNames() const {
    if (SectionSize < kMinSectionSize) RaiseInvalidArgument();
    const auto path = ExistingProfilePath(FileName);
    if (!path) return std::nullopt;
    std::string buffer(static_cast<size_t>(SectionSize), '\0');
    GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(SectionSize), path->c_str());
    std::vector<std::string> names;
    const std::string_view list = BeforeDoubleNul(buffer);
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find('\0', start), list.size());
        names.push_back(AnsiToUtf8(list.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

void clsIni::Flush() const {
    const auto path = WritableProfilePath(FileName);
    if (!path) return;
    WritePrivateProfileSectionA(nullptr, nullptr, path->c_str());
}
