/*
 * Table tests for three text helpers. TrimBlanks takes ASCII spaces off both ends. CutToken
 * returns the text before a delimiter and leaves what follows it in its argument. FullWidth maps
 * ASCII graphics and the space to their full-width forms.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>

using base::FullWidth;

TEST(TrimBlanks, TakesOnlyBlanksOffBothEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  a b  ", "a b"}, {"a", "a"}, {"   ", ""}, {"", ""}, {"\ta\t", "\ta\t"}, {"\u3000a ", "\u3000a"},
    };
    // Tabs and the ideographic space U+3000 are not blanks here, so only the ASCII space is taken
    // off.
    for (const auto& c : cases)
        EXPECT_EQ(base::TrimBlanks(c.text), c.trimmed) << ::testing::PrintToString(std::string(c.text));
}

TEST(CutToken, CutsBeforeTheFirstDelimiter) {
    struct Case {
        const char* text;
        const char* delimiter;
        const char* head;
        const char* rest;
    } cases[] = {
        {"a\r\nb\r\nc", "\r\n", "a", "b\r\nc"}, {"\r\nb", "\r\n", "", "b"},     {"a\r\n", "\r\n", "a", ""},
        {"a\rb\nc", "\r\n", "a\rb\nc", ""},     {"x\"y\"z", "\"", "x", "y\"z"}, {"", "-", "", ""},
    };
    // With no delimiter, the whole text is the head and nothing is left. A delimiter at the start
    // gives an empty head.
    for (const auto& c : cases) {
        // CutToken changes its argument in place, so each case works on its own copy.
        std::string text = c.text;
        EXPECT_EQ(base::CutToken(text, c.delimiter), c.head) << ::testing::PrintToString(std::string(c.text));
        EXPECT_EQ(text, c.rest) << ::testing::PrintToString(std::string(c.text));
    }
}

TEST(FullWidth, WidensEveryAsciiCharacterAndTheBlank) {
    struct Case {
        const char* text;
        const char* wide;
    };
    const Case cases[] = {
        {"0123456789", "０１２３４５６７８９"},
        {"100000", "１０００００"},
        {"!", "\uFF01"},
        {"~", "\uFF5E"},
        {"A z", "Ａ\u3000ｚ"},
        {"\"", "\uFF02"},
        {"", ""},
        {"１行", "１行"},  // already wide, or not ASCII: unchanged
        {"ｱ", "ｱ"},        // half-width katakana is left alone
        {"\t", "\t"},      // control characters are not ASCII graphics
    };
    for (const Case& c : cases) EXPECT_EQ(base::FullWidth(c.text), c.wide) << c.text;
}
