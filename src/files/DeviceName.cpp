#include "files/DeviceName.h"

#include <array>

namespace files {

namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool IsDeviceStem(std::string_view stem) {
    constexpr std::array<std::string_view, 6> kPlain{"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const std::string_view name : kPlain) {
        if (SameIgnoringAsciiCase(stem, name)) return true;
    }
    // COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 are ordinary names.
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
        const std::string_view prefix = stem.substr(0, 3);
        return SameIgnoringAsciiCase(prefix, "com") || SameIgnoringAsciiCase(prefix, "lpt");
    }
    return false;
}

}  // namespace

bool NamesDevice(std::string_view utf8Path) {
    if (utf8Path.starts_with("\\\\.\\") || utf8Path.starts_with("//./")) return true;
    const size_t separator = utf8Path.find_last_of("\\/:");
    std::string_view name = separator == std::string_view::npos ? utf8Path : utf8Path.substr(separator + 1);
    // Windows reads "con.txt" and "con  .txt" as the device too: the stem ends at the first
    // dot, and blanks before it do not count.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return IsDeviceStem(name);
}

}  // namespace files
