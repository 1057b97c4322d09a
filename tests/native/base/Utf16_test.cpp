#include "base/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, EveryLengthOfCharacterGoesBothWays) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"a1 ", u"a1 "},
        {"\xC3\xA9", u"\u00E9"},                        // two bytes
        {"\xE8\xA1\x8C\xEF\xBC\x8C", u"\u884C\uFF0C"},  // three
        {"\xF0\x9D\x9F\x98", u"\U0001D7D8"},            // four: a surrogate pair
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(base::Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, WhatIsNoCharacterBecomesOneReplacementPerBrokenPart) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\x80", u"\uFFFD"},                                // a continuation without a lead
        {"a\xC3", u"a\uFFFD"},                              // cut at the end
        {"\xE8\xA1z", u"\uFFFDz"},                          // cut before another character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(base::Utf16FromUtf8(c.utf8), c.utf16) << c.utf8.size();
    EXPECT_EQ(base::Utf8FromUtf16(u"a\xD835"), "a\xEF\xBF\xBD");  // a high surrogate alone
    EXPECT_EQ(base::Utf8FromUtf16(u"\xDFD8z"), "\xEF\xBF\xBDz");  // a low one alone
    EXPECT_EQ(base::Utf8FromUtf16(u"\xD835\xD835\xDFD8"), "\xEF\xBF\xBD\xF0\x9D\x9F\x98");
}

}  // namespace
