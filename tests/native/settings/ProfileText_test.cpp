/*
 * Tests ProfileWithValues, which sets keys in one section of a settings text and returns the new
 * text. Section and key names match regardless of case and surrounding blanks, and a matched line
 * is rewritten as key=value. Only the first matching section and the first matching key in it
 * change. Missing keys are added after the section's last key line in the order given, and a
 * missing section is added at the end. All other bytes pass through, including line endings, byte
 * order marks, UTF-16 text, NUL bytes and bytes no code page accepts.
 */
#include "settings/ProfileText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// The values set in every case; the order here is the order in which missing keys are appended.
const ProfileValue kValues[] = {{"len", "7"}, {"start", "8"}, {"pitch", "3"}};

// Sets kValues in the section named setup of the given text.
std::string Saved(std::string_view before) { return ProfileWithValues(before, "setup", kValues); }

}  // namespace

TEST(ProfileWithValues, SetsTheKeysAndKeepsEveryOtherByte) {
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"no file", "", "[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        {"keys in place, others kept",
         "[other]\r\nx=1\r\n[setup]\r\n; mine\r\nstart=1\r\nfoo=bar\r\nlen=2\r\n[last]\r\ny=2\r\n",
         "[other]\r\nx=1\r\n[setup]\r\n; mine\r\nstart=8\r\nfoo=bar\r\nlen=7\r\npitch=3\r\n[last]\r\ny=2\r\n"},
        {"names in any case, blanks around them", "  [ SetUp ]  \r\n LEN = 18 \r\nStart=5\r\n\r\n[x]\r\n",
         "  [ SetUp ]  \r\nlen=7\r\nstart=8\r\npitch=3\r\n\r\n[x]\r\n"},
        {"only the first section of the name and the first key", "[setup]\r\nlen=1\r\nlen=2\r\n[setup]\r\nstart=9\r\n",
         "[setup]\r\nlen=7\r\nlen=2\r\nstart=8\r\npitch=3\r\n[setup]\r\nstart=9\r\n"},
        {"a comment or a longer key is no match", "[setup]\r\n;len=1\r\nlength=2\r\n",
         "[setup]\r\n;len=1\r\nlength=2\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        {"no line break at the end", "[a]\r\nk=v", "[a]\r\nk=v\r\n[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        {"section at the end without a break", "[setup]", "[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        {"line feeds alone", "[setup]\nlen=1\n", "[setup]\nlen=7\nstart=8\npitch=3\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[setup]\r\nlen=1\r\n",
         "\xEF\xBB\xBF[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        // Shift-JIS: ゾ is 83 5D, its second byte a ']'; 表 is 95 5C, a '\'.
        {"double-byte names and values kept byte for byte",
         "[\x83\x5D]\r\n\x95\x5C=\x83\x5D\r\n[setup]\r\n\x95\x5C=1\r\nlen=1\r\n",
         "[\x83\x5D]\r\n\x95\x5C=\x83\x5D\r\n[setup]\r\n\x95\x5C=1\r\nlen=7\r\nstart=8\r\npitch=3\r\n"},
        {"bytes invalid in any code page pass", "\x80\xFF\r\n[setup]\r\nstart=\xFF\r\n",
         "\x80\xFF\r\n[setup]\r\nstart=8\r\nlen=7\r\npitch=3\r\n"},
        {"NUL bytes pass", "a\0b\r\n[setup]\r\n"s, "a\0b\r\n[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n"s},
    };
    for (const auto& c : cases) EXPECT_EQ(Saved(c.before), c.after) << c.what;
}

// A leading FF FE marks little-endian UTF-16 and FE FF big-endian; the result keeps the mark,
// writes every added character in two bytes of the same order, and ends a last line that had no
// break.
TEST(ProfileWithValues, AFileInUtf16StaysUtf16InItsByteOrder) {
    EXPECT_EQ(Saved("\xFF\xFE[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0001\0\r\0\n\0x\0"s),
              "\xFF\xFE[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0007\0\r\0\n\0x\0\r\0\n\0"
              "s\0t\0a\0r\0t\0=\0008\0\r\0\n\0p\0i\0t\0c\0h\0=\0003\0\r\0\n\0"s);
    EXPECT_EQ(Saved("\xFE\xFF\0[\0a\0]\0\r\0\n"s),
              "\xFE\xFF\0[\0a\0]\0\r\0\n\0[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0007\0\r\0\n"
              "\0s\0t\0a\0r\0t\0=\0008\0\r\0\n\0p\0i\0t\0c\0h\0=\0003\0\r\0\n"s);
}
