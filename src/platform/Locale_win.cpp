/*
 * Reads the user's decimal and group separators from the locale, falling back to "." and "," when
 * none can be read; the ANSI form converts the UTF-8 one.
 */
#include "platform/Locale_win.h"

#include <windows.h>

#include <iterator>

#include "platform/WinText_win.h"

namespace platform {

namespace {

std::wstring LocaleString(LCTYPE type, const wchar_t* fallback) {
    wchar_t buffer[16] = {};
    // A result of 0 means failure and 1 means only the terminator was written, an empty text: both
    // take the fallback.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, static_cast<int>(std::size(buffer))) <= 1) return fallback;
    return buffer;
}

}  // namespace

base::NumberFormat UserNumberFormatUtf8() {
    return {WideToUtf8(LocaleString(LOCALE_SDECIMAL, L".")), WideToUtf8(LocaleString(LOCALE_STHOUSAND, L","))};
}

base::NumberFormat UserNumberFormatAnsi() {
    const base::NumberFormat utf8 = UserNumberFormatUtf8();
    return {Utf8ToAnsi(utf8.DecimalSeparator), Utf8ToAnsi(utf8.GroupSeparator)};
}

}  // namespace platform
