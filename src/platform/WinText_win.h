#pragma once
// The platform layer: thin adapters over Win32 (text at the API boundary, locale, the file
// system's search and attributes, the window libraries, the keyboard). How it fails: an
// adapter whose caller can go on returns a value that says so (false, 0, an empty text);
// one whose caller cannot raises a RaisedError. None leaves an error in GetLastError for
// its caller to find.
#include <string>
#include <string_view>

namespace platform {

// Conversions at the Win32 boundary: UTF-8 inside the program, UTF-16 for the W
// functions, the ANSI code page where files and the profile functions need it.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::string Utf8ToAnsi(std::string_view utf8);

// The digits of a number as a wide string; std::to_wstring would bring the C library's whole
// wide printf into the program.
std::wstring WideDecimal(unsigned long long value);

}  // namespace platform
