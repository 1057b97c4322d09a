#pragma once
#include <span>
#include <string>
#include <string_view>

// Editing the text of a profile file without the platform's profile functions, so that a save
// can build the whole new file first and put it in place in one step. The text stays in the
// encoding it has: bytes (ANSI, or UTF-8 after its mark) are edited as bytes, a file that
// starts with a UTF-16 byte-order mark as 16-bit units in its byte order.

struct ProfileValue {
    std::string_view Key;    // ASCII
    std::string_view Value;  // ASCII, no line break
};

// The file's bytes with each key set in the section (ASCII), everything else as it was:
// a key is found, as the profile functions find it, in the first section of that name
// (names compared without regard to ASCII case, blanks around them ignored), and its line
// becomes "key=value" in place; a key the section lacks is added after its last entry; a
// section the file lacks is added at its end, as "[section]" and the keys in order. New
// lines end as the file's first line does (CR LF when it has none).
std::string ProfileWithValues(std::string_view fileBytes, std::string_view section,
                              std::span<const ProfileValue> values);
