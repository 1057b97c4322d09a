#include "conversion/Conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "native/conversion/ConversionCases.h"

using namespace conversion_cases;
using namespace std::string_literals;
using conversion::BuildConvertedText;

TEST(StripLineNumber, KeepsAViewIntoTheLine) {
    const base::NumberFormat format;
    for (const std::string_view line : {"12 ab", "12", "12 ", "ab", "", " 12 ab", "12a b"}) {
        const std::string_view kept = conversion::StripLineNumber(line, format);
        // The conversion copies from where the kept part begins.
        EXPECT_GE(kept.data(), line.data()) << line;
        EXPECT_EQ(kept.data() + kept.size(), line.data() + line.size()) << line;
    }
}

TEST(BuildConvertedText, AddNumbersEveryLineAndEndsWithOneCrLf) {
    ExpectConversions(
        {
            {"alpha\r\nbeta\r\n", "00100 alpha\r\n00200 beta\r\n"},
            {"alpha\r\nbeta", "00100 alpha\r\n00200 beta\r\n"},
            {"alpha\r\n\r\nbeta", "00100 alpha\r\n00200 \r\n00300 beta\r\n"},
            {"\r\n", "00100 \r\n"},
            {"\r\n\r\n", "00100 \r\n00200 \r\n"},
            {"alpha\r\n\r\n", "00100 alpha\r\n00200 \r\n"},
            // In a text with a CR LF, CR alone and LF alone are ordinary bytes inside a line.
            {"a\r\r\nb", "00100 a\r\r\n00200 b\r\n"},
            {"a\r\n\nb", "00100 a\r\n00200 \nb\r\n"},
            {"a\n\r\nb", "00100 a\n\r\n00200 b\r\n"},
            // An old number goes, and with it only the first blank after it.
            {"00100 alpha\r\n00200 beta\r\n", "00100 alpha\r\n00200 beta\r\n"},
            {"7 alpha\r\n123\r\n5  two blanks", "00100 alpha\r\n00200 \r\n00300  two blanks\r\n"},
            {" 12 starts with a blank", "00100  12 starts with a blank\r\n"},
        },
        Settings(Add));
    ExpectConversions({{"00100 alpha\r\n00200 beta\r\n", "00010 alpha\r\n00020 beta\r\n"}},
                      Settings(Add, 5, base::FixedPoint::FromWhole(10), base::FixedPoint::FromWhole(10)));
}

TEST(BuildConvertedText, RemoveTakesOffALeadingNumericWordAndOneBlank) {
    ExpectConversions(
        {
            {"00100 alpha\r\n00200 beta\r\n", "alpha\r\nbeta\r\n"},
            {"00100 alpha\r\n00200 beta", "alpha\r\nbeta\r\n"},
            {"2024 was", "was\r\n"},
            {"-5 x\r\n+5 x\r\n1,234 x\r\n1.5 x\r\n.5 x\r\n5. x", "x\r\nx\r\nx\r\nx\r\nx\r\nx\r\n"},
            {"1e5 x\r\n1E+05 x\r\n2.5e-3 x", "x\r\nx\r\nx\r\n"},
            {"123", "\r\n"},
            {"123 ", "\r\n"},
            {"123  alpha", " alpha\r\n"},
            {"\r\n", "\r\n"},
            {"alpha\r\n\r\n", "alpha\r\n\r\n"},
            // Lines that keep their first word: it is not a number, or no blank ends it.
            {" 123 x", " 123 x\r\n"},
            {"12a b", "12a b\r\n"},
            {"123\tx", "123\tx\r\n"},
            {"123\x81\x40x y", "123\x81\x40x y\r\n"},          // ideographic space in Shift-JIS
            {"\x82\x50\x82\x51 x", "\x82\x50\x82\x51 x\r\n"},  // full-width digits
            {"1e x\r\n- x\r\n. x\r\n,5 x\r\n5- x\r\n(5) x\r\n0x1F x\r\n\\5 x",
             "1e x\r\n- x\r\n. x\r\n,5 x\r\n5- x\r\n(5) x\r\n0x1F x\r\n\\5 x\r\n"},
            {"00100\nalpha\r\n", "00100\nalpha\r\n"},
        },
        Settings(Remove));

    auto commaDecimal = Settings(Remove);
    commaDecimal.Format = {",", "."};
    ExpectConversions({{"1.234,5 x\r\n1,5 y\r\n1.5 z", "x\r\ny\r\nz\r\n"}}, commaDecimal);
}

TEST(BuildConvertedText, BytesOutsideTheNumbersPassThroughUnchanged) {
    const std::vector<TextCase> removeCases = {
        // Shift-JIS whose trail bytes look like ASCII: 表 (95 5C), ソ (83 5C), ァ (83 40), テ (83 65).
        {"\x95\x5C\x83\x5C \x83\x40\x83\x65", "\x95\x5C\x83\x5C \x83\x40\x83\x65\r\n"},
        {"12 \x95\x5C\r\n1\x83\x65 x", "\x95\x5C\r\n1\x83\x65 x\r\n"},
        // Invalid Shift-JIS: lone lead bytes, a lead byte before a blank or CR LF, unused bytes.
        {"\x81 a\r\n\x82\r\nb\x80\xA0\xFD\xFE\xFF", "\x81 a\r\n\x82\r\nb\x80\xA0\xFD\xFE\xFF\r\n"},
        // NUL ends nothing.
        {"12\0 x\r\n\0\0\r\n3 \0y"s, "12\0 x\r\n\0\0\r\n\0y\r\n"s},
        {"1 a\rb\nc\r\r\r\n\n\n", "a\rb\nc\r\r\r\n\n\n\r\n"},
    };
    ExpectConversions(removeCases, Settings(Remove));

    // The text may be a view into a larger buffer: a LF at its start pairs with no CR before it.
    const std::string buffer = "\r\nx\r\n";
    EXPECT_EQ(FileAfter(std::string_view(buffer).substr(1), Settings(Add)), "00100 \nx\r\n");

    // LF (10) comes before CR (13): LF alone ends the lines, the CR is a byte of the second.
    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
    ExpectConversions({{allBytes, "00100 " + allBytes.substr(0, 11) + "00200 " + allBytes.substr(11) + "\n"}},
                      Settings(Add));
    ExpectConversions({{allBytes, allBytes + "\n"}}, Settings(Remove));
}

TEST(BuildConvertedText, DigitTestLooksAtTheNumbersOfExistingLines) {
    struct Case {
        int16_t digits;
        int64_t start;
        const char* before;
        const char* after;  // nullptr: the digit count is exceeded
    } cases[] = {
        {3, 900, "a", "900 a\r\n"},
        {3, 900, "a\r\nb", nullptr},
        {3, 900, "a\r\nb\r\nc", nullptr},
        {3, 999, "a\r\n", "999 a\r\n"},
        {2, 100, "a", nullptr},
        {2, 99, "a\r\n", "99 a\r\n"},
        {0, 0, "a", "0 a\r\n"},
        {0, 0, "a\r\nb", nullptr},
        {0, 1, "a", nullptr},
        {18, 100, "a\r\nb", "000000000000000100 a\r\n000000000000000200 b\r\n"},
        {25, 100, "a", "0000000000000000000000100 a\r\n"},
        {5, 9'900, "a\r\nb\r\nc", "09900 a\r\n10000 b\r\n10100 c\r\n"},
        {14, 99'999'999'999'999, "a", "99999999999999 a\r\n"},
        {14, 100'000'000'000'000, "a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digits " << c.digits << ", start " << c.start << ", file "
                                        << Printable(c.before));
        const auto text = Converted(c.before, Settings(Add, c.digits, base::FixedPoint::FromWhole(c.start)));
        if (c.after == nullptr) {
            EXPECT_FALSE(text.has_value());
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.after);
        }
    }
}

TEST(BuildConvertedText, AnyStartAndIncrementFractionsRoundedHalfAwayFromZero) {
    constexpr auto Tenths = [](int64_t tenths) { return base::FixedPoint{tenths * base::FixedPoint::kScale / 10}; };
    struct Case {
        int16_t digits;
        base::FixedPoint start;
        base::FixedPoint pitch;
        const char* after;  // of five lines a..e; nullptr: the digit count is exceeded
    } cases[] = {
        {7, base::FixedPoint::FromWhole(1), base::FixedPoint::FromWhole(999'999),
         "0000001 a\r\n1000000 b\r\n1999999 c\r\n2999998 d\r\n3999997 e\r\n"},
        {1, base::FixedPoint::FromWhole(9), {0}, "9 a\r\n9 b\r\n9 c\r\n9 d\r\n9 e\r\n"},
        {1, Tenths(5), Tenths(5), "1 a\r\n1 b\r\n2 c\r\n2 d\r\n3 e\r\n"},
        {3, Tenths(1004), Tenths(1), "100 a\r\n101 b\r\n101 c\r\n101 d\r\n101 e\r\n"},
        {2, {4999}, base::FixedPoint::FromWhole(1), "00 a\r\n01 b\r\n02 c\r\n03 d\r\n04 e\r\n"},
        {0, Tenths(4), {0}, "0 a\r\n0 b\r\n0 c\r\n0 d\r\n0 e\r\n"},
        // 9.5 is written 10, which needs a second digit.
        {1, Tenths(95), Tenths(1), nullptr},
        {1, Tenths(85), Tenths(10), nullptr},
        // The options never let a number below 0; should one come, it keeps its sign, so a
        // removal still recognises it, and only the digits count towards the width.
        {3, base::FixedPoint::FromWhole(-5), base::FixedPoint::FromWhole(5),
         "-005 a\r\n000 b\r\n005 c\r\n010 d\r\n015 e\r\n"},
        {1, base::FixedPoint::FromWhole(-15), base::FixedPoint::FromWhole(5),
         "-15 a\r\n-10 b\r\n-5 c\r\n0 d\r\n5 e\r\n"},
        {1, Tenths(-4), Tenths(4), "0 a\r\n0 b\r\n0 c\r\n1 d\r\n1 e\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digits " << c.digits << ", start " << c.start.TenThousandths << ", pitch "
                                        << c.pitch.TenThousandths);
        const auto text = Converted("a\r\nb\r\nc\r\nd\r\ne", Settings(Add, c.digits, c.start, c.pitch));
        if (c.after == nullptr) {
            EXPECT_FALSE(text.has_value());
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.after);
        }
    }
}

TEST(BuildConvertedText, RaisesInvalidArgumentWhenNoLineResultsAndOverflowPastTheRange) {
    EXPECT_EQ(RaisedNumber("", Settings(Add)), base::kErrInvalidArgument);
    EXPECT_EQ(RaisedNumber("", Settings(Remove)), base::kErrInvalidArgument);

    // The number after the last line still has to be formed: it leaves the range here.
    const base::FixedPoint nearTheTop{INT64_MAX - base::FixedPoint::FromWhole(100).TenThousandths};
    EXPECT_EQ(RaisedNumber("a", Settings(Add, 18, nearTheTop)), 0);
    EXPECT_EQ(RaisedNumber("a\r\nb", Settings(Add, 18, nearTheTop)), base::kErrOverflow);
    EXPECT_EQ(FileAfter("a", Settings(Add, 18, nearTheTop)), "000922337203685378 a\r\n");
    // From 15 digits on the digit test cannot trigger: the largest number fits.
    EXPECT_EQ(FileAfter("a\r\nb", Settings(Add, 15, {INT64_MAX}, {0})), "922337203685478 a\r\n922337203685478 b\r\n");
}

// Thousands of lines, LF bytes by the thousand inside one of them: the room for the numbers
// comes from counting LF bytes (the whole text) or from the size of a piece (the stream), and
// must never run out.
TEST(BuildConvertedText, ManyLinesAndManyLoneLineFeeds) {
    const std::vector<std::string> kinds = {"", "a", "12 b", "\n", "\r", std::string(300, 'w')};
    const std::vector<std::string> kept = {"", "a", "b", "\n", "\r", std::string(300, 'w')};
    std::string file = std::string(5000, '\n') + "x\r\n";
    std::string numbered = "0000100 " + std::string(5000, '\n') + "x\r\n";
    std::string stripped = std::string(5000, '\n') + "x\r\n";
    for (int i = 1; i < 3000; ++i) {
        const size_t kind = static_cast<size_t>(i) % kinds.size();
        char number[16];
        std::snprintf(number, sizeof number, "%07d ", 100 * (i + 1));
        file += kinds[kind] + "\r\n";
        numbered += number + kept[kind] + "\r\n";
        stripped += kept[kind] + "\r\n";
    }
    EXPECT_TRUE(FileAfter(file, Settings(Add, 7)) == numbered);
    EXPECT_TRUE(FileAfter(file, Settings(Remove)) == stripped);

    // Nothing but empty lines: every LF ends a line, each one needs its number.
    std::string emptyLines;
    std::string emptyLinesNumbered;
    for (int i = 0; i < 10000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%07d ", 100 * (i + 1));
        emptyLines += "\r\n";
        emptyLinesNumbered += number + std::string("\r\n");
    }
    EXPECT_TRUE(FileAfter(emptyLines, Settings(Add, 7)) == emptyLinesNumbered);
}

// Whole numbers are moved on in their text, digit by digit with carries: each line's number
// is what decimal arithmetic gives, and the digit count is exceeded at the first line whose
// number needs one digit more.
TEST(BuildConvertedText, WholeNumbersCarryThroughEveryDigit) {
    struct Case {
        int16_t digits;
        uint64_t start;
        uint64_t pitch;
        size_t lines;
    } cases[] = {
        {1, 0, 1, 10},
        {1, 0, 1, 11},
        {3, 1, 7, 150},
        {3, 1, 1, 1'500},  // the number grows too long far from the end of the text
        {4, 9'990, 1, 9},
        {4, 9'990, 1, 12},
        {5, 100, 100, 999},
        {5, 100, 100, 1'001},
        {4, 1, 9'999, 1},
        {4, 1, 9'999, 2},
        {6, 99'989, 99'999, 9},
        {7, 5, 0, 20},
        {9, 100, 100, 3'000},
        {14, 99'999'999'999'899, 1, 101},
        {14, 99'999'999'999'899, 1, 102},
        {14, 1, 98'765'432'109'876, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digits " << c.digits << ", start " << c.start << ", pitch " << c.pitch
                                        << ", lines " << c.lines);
        std::string file;
        std::string numbered;
        uint64_t number = c.start;
        bool exceeded = false;
        for (size_t i = 0; i < c.lines; ++i, number += c.pitch) {
            const std::string digits = std::to_string(number);
            exceeded = exceeded || digits.size() > static_cast<size_t>(c.digits);
            file += "line\r\n";
            const auto width = static_cast<size_t>(c.digits);
            numbered += std::string(width - std::min(digits.size(), width), '0') + digits + " line\r\n";
        }
        std::string output;
        const auto outcome = conversion::BuildConvertedText(
            file,
            Settings(Add, c.digits, base::FixedPoint::FromWhole(static_cast<int64_t>(c.start)),
                     base::FixedPoint::FromWhole(static_cast<int64_t>(c.pitch))),
            output);
        if (exceeded) {
            EXPECT_EQ(outcome, conversion::ConversionOutcome::DigitCountExceeded);
        } else {
            ASSERT_EQ(outcome, conversion::ConversionOutcome::Converted);
            EXPECT_TRUE(output == numbered) << Printable(output.substr(0, 200));
        }
    }
}

// A word of digits before a blank is taken off however long it is, wherever its line lies
// against the end of the text.
TEST(BuildConvertedText, RemoveDigitWordsOfEveryLength) {
    for (size_t length = 1; length <= 20; ++length) {
        const std::string word(length, '7');
        ExpectConversions(
            {
                {word + " x\r\n" + word + " y\r\n" + word + " z", "x\r\ny\r\nz\r\n"},
                {word + "\r\n" + word + "  y\r\n" + word, "\r\n y\r\n\r\n"},
                {word + "a x\r\n" + word + "\t y\r\n" + word + "-",
                 word + "a x\r\n" + word + "\t y\r\n" + word + "-\r\n"},
            },
            Settings(Remove));
    }
}
