/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page at the Win32 boundary, with UTF-8 and
 * UTF-16 handled by the program's own base routines.
 */
#include "platform/WinText_win.h"

#include <windows.h>

#include "base/Utf16.h"

namespace platform {

namespace {

// Two passes: the first asks WideCharToMultiByte for the byte count, the second fills a buffer of
// exactly that size. An empty text needs neither call.
std::string FromWide(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

// wchar_t is a UTF-16 unit on Windows.
std::wstring Utf8ToWide(std::string_view utf8) {
    const std::u16string units = base::Utf16FromUtf8(utf8);
    return {units.begin(), units.end()};
}
std::string WideToUtf8(std::wstring_view wide) { return base::Utf8FromUtf16(std::u16string(wide.begin(), wide.end())); }
std::string Utf8ToAnsi(std::string_view utf8) { return FromWide(Utf8ToWide(utf8), CP_ACP); }

// std::to_string yields only ASCII digits, so widening each char unit gives the same digits.
std::wstring WideDecimal(unsigned long long value) {
    const std::string digits = std::to_string(value);
    return std::wstring(digits.begin(), digits.end());
}

}  // namespace platform
