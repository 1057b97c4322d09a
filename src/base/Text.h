#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace base {

// Small operations on UTF-8 texts and on raw bytes alike.

// The parts one after the other; one call in place of a chain of +, which makes much code.
std::string Joined(std::initializer_list<std::string_view> parts);
std::wstring Joined(std::initializer_list<std::wstring_view> parts);

// Removes blanks (U+0020) at both ends; tabs and other spaces stay.
std::string_view TrimBlanks(std::string_view text);

// Cuts the text before the first delimiter off the front of text and returns it; text
// keeps what follows the delimiter (empty when there is none).
std::string CutToken(std::string& text, std::string_view delimiter);

// '!'..'~' become U+FF01..U+FF5E and the blank U+3000; every other character stays.
std::string FullWidth(std::string_view text);

}  // namespace base
