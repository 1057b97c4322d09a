#pragma once
#include <string>
#include <string_view>

namespace base {

// UTF-8 and UTF-16 into each other, without the system: the portable conversion and the
// Win32 boundary both use them. What is not a character (a byte that starts none, a cut or
// overlong sequence, an unpaired surrogate) becomes U+FFFD, one for each longest part of a
// sequence that could have begun a character.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace base
