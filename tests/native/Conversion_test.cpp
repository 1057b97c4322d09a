#include "core/Conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/ErrorRecord.h"

using mainProc::BuildConvertedText;
using mainProc::ConversionOutcome;
using mainProc::ConversionSettings;

namespace {

using namespace std::string_literals;

ConversionSettings Settings(const char* mode, int16_t numLen = 5, FixedPoint start = FixedPoint::FromWhole(100),
                            FixedPoint pitch = FixedPoint::FromWhole(100)) {
    ConversionSettings settings;
    settings.RunMode = mode;
    settings.NumLen = numLen;
    settings.NumStart = start;
    settings.NumPitch = pitch;
    return settings;
}

// The file as it is after the run: the built text and the CR LF that the write adds.
std::string FileAfter(const std::string& bytes, const ConversionSettings& settings) {
    std::string output = "left over from an earlier run";
    EXPECT_EQ(BuildConvertedText(bytes, settings, output), ConversionOutcome::Converted);
    return output + "\r\n";
}

std::string Printable(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            text += "<CR>";
        } else if (c == '\n') {
            text += "<LF>";
        } else if (c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            text += "<"s + hex[c >> 4] + hex[c & 15] + ">";
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

struct TextCase {
    std::string before;
    std::string after;
};

void ExpectConversions(const std::vector<TextCase>& cases, const ConversionSettings& settings) {
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(FileAfter(c.before, settings)), Printable(c.after)) << "file: " << Printable(c.before);
    }
}

int32_t RaisedNumber(const std::string& bytes, const ConversionSettings& settings) {
    std::string output;
    try {
        BuildConvertedText(bytes, settings, output);
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record().Source, "Zorvek");
        EXPECT_FALSE(error.Record().Description.empty());
        return error.Record().Number;
    }
    return 0;
}

}  // namespace

TEST(BuildConvertedText, AddNumbersEveryLineAndEndsWithOneCrLf) {
    ExpectConversions(
        {
            {"alpha\r\nbeta\r\n", "00100 alpha\r\n00200 beta\r\n"},
            {"alpha\r\nbeta", "00100 alpha\r\n00200 beta\r\n"},
            {"alpha\r\n\r\nbeta", "00100 alpha\r\n00200 \r\n00300 beta\r\n"},
            {"\r\n", "00100 \r\n"},
            {"\r\n\r\n", "00100 \r\n00200 \r\n"},
            {"alpha\r\n\r\n", "00100 alpha\r\n00200 \r\n"},
            // CR alone and LF alone are ordinary bytes inside a line.
            {"a\nb\nc\n", "00100 a\nb\nc\n\r\n"},
            {"a\rb\r", "00100 a\rb\r\r\n"},
            {"a\r\r\nb", "00100 a\r\r\n00200 b\r\n"},
            {"a\r\n\nb", "00100 a\r\n00200 \nb\r\n"},
            {"a\n\r\nb", "00100 a\n\r\n00200 b\r\n"},
            // An old number goes, and with it only the first blank after it.
            {"00100 alpha\r\n00200 beta\r\n", "00100 alpha\r\n00200 beta\r\n"},
            {"7 alpha\r\n123\r\n5  two blanks", "00100 alpha\r\n00200 \r\n00300  two blanks\r\n"},
            {" 12 starts with a blank", "00100  12 starts with a blank\r\n"},
        },
        Settings("S"));
    ExpectConversions({{"00100 alpha\r\n00200 beta\r\n", "00010 alpha\r\n00020 beta\r\n"}},
                      Settings("S", 5, FixedPoint::FromWhole(10), FixedPoint::FromWhole(10)));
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
            {"123\x81\x40x y", "123\x81\x40x y\r\n"},  // ideographic space in Shift-JIS
            {"\x82\x50\x82\x51 x", "\x82\x50\x82\x51 x\r\n"},  // full-width digits
            {"1e x\r\n- x\r\n. x\r\n,5 x\r\n5- x\r\n(5) x\r\n0x1F x\r\n\\5 x",
             "1e x\r\n- x\r\n. x\r\n,5 x\r\n5- x\r\n(5) x\r\n0x1F x\r\n\\5 x\r\n"},
            {"00100\nalpha", "00100\nalpha\r\n"},
        },
        Settings("D"));

    auto commaDecimal = Settings("D");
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
    ExpectConversions(removeCases, Settings("D"));

    // The text may be a view into a larger buffer: a LF at its start pairs with no CR before it.
    const std::string buffer = "\r\nx";
    std::string output;
    ASSERT_EQ(BuildConvertedText(std::string_view(buffer).substr(1), Settings("S"), output), ConversionOutcome::Converted);
    EXPECT_EQ(output, "00100 \nx");

    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
    ExpectConversions({{allBytes, "00100 " + allBytes + "\r\n"}}, Settings("S"));
    ExpectConversions({{allBytes, allBytes + "\r\n"}}, Settings("D"));
}

TEST(BuildConvertedText, DigitTestLooksAtTheNumbersOfExistingLines) {
    struct Case {
        int16_t numLen;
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
        {20, 100, "a", "00000000000000000100 a\r\n"},
        {14, 99'999'999'999'999, "a", "99999999999999 a\r\n"},
        {14, 100'000'000'000'000, "a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NumLen " << c.numLen << ", start " << c.start << ", file "
                                        << Printable(c.before));
        const auto settings = Settings("S", c.numLen, FixedPoint::FromWhole(c.start));
        std::string output;
        const auto outcome = BuildConvertedText(c.before, settings, output);
        if (c.after == nullptr) {
            EXPECT_EQ(outcome, ConversionOutcome::DigitCountExceeded);
        } else {
            ASSERT_EQ(outcome, ConversionOutcome::Converted);
            EXPECT_EQ(output + "\r\n", c.after);
        }
    }
}

TEST(BuildConvertedText, FractionalNumbersAreRoundedHalfAwayFromZeroNegativeOnesSigned) {
    constexpr auto Tenths = [](int64_t tenths) { return FixedPoint{tenths * FixedPoint::kScale / 10}; };
    struct Case {
        int16_t numLen;
        FixedPoint start;
        FixedPoint pitch;
        const char* after;  // of five lines a..e; nullptr: the digit count is exceeded
    } cases[] = {
        {1, Tenths(5), Tenths(5), "1 a\r\n1 b\r\n2 c\r\n2 d\r\n3 e\r\n"},
        {3, Tenths(1004), Tenths(1), "100 a\r\n101 b\r\n101 c\r\n101 d\r\n101 e\r\n"},
        {2, {4999}, FixedPoint::FromWhole(1), "00 a\r\n01 b\r\n02 c\r\n03 d\r\n04 e\r\n"},
        {0, Tenths(4), {0}, "0 a\r\n0 b\r\n0 c\r\n0 d\r\n0 e\r\n"},
        // 9.5 is written 10, which needs a second digit.
        {1, Tenths(95), Tenths(1), nullptr},
        {1, Tenths(85), Tenths(10), nullptr},
        // The options never let a number below 0; should one come, it keeps its sign, so a
        // removal still recognises it, and only the digits count towards the width.
        {3, FixedPoint::FromWhole(-5), FixedPoint::FromWhole(5), "-005 a\r\n000 b\r\n005 c\r\n010 d\r\n015 e\r\n"},
        {1, FixedPoint::FromWhole(-15), FixedPoint::FromWhole(5), "-15 a\r\n-10 b\r\n-5 c\r\n0 d\r\n5 e\r\n"},
        {1, Tenths(-4), Tenths(4), "0 a\r\n0 b\r\n0 c\r\n1 d\r\n1 e\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NumLen " << c.numLen << ", start " << c.start.TenThousandths
                                        << ", pitch " << c.pitch.TenThousandths);
        std::string output;
        const auto outcome = BuildConvertedText("a\r\nb\r\nc\r\nd\r\ne", Settings("S", c.numLen, c.start, c.pitch), output);
        if (c.after == nullptr) {
            EXPECT_EQ(outcome, ConversionOutcome::DigitCountExceeded);
        } else {
            ASSERT_EQ(outcome, ConversionOutcome::Converted);
            EXPECT_EQ(output + "\r\n", c.after);
        }
    }
}

TEST(BuildConvertedText, RaisesInvalidArgumentWhenNoLineResultsAndOverflowPastTheRange) {
    EXPECT_EQ(RaisedNumber("", Settings("S")), kErrInvalidArgument);
    EXPECT_EQ(RaisedNumber("", Settings("D")), kErrInvalidArgument);
    for (const char* mode : {"", "s", "X", "SD", "S "}) {
        EXPECT_EQ(RaisedNumber("alpha\r\n", Settings(mode)), kErrInvalidArgument) << "mode [" << mode << "]";
    }

    // The number after the last line still has to be formed: it leaves the range here.
    const FixedPoint nearTheTop{INT64_MAX - FixedPoint::FromWhole(100).TenThousandths};
    EXPECT_EQ(RaisedNumber("a", Settings("S", 18, nearTheTop)), 0);
    EXPECT_EQ(RaisedNumber("a\r\nb", Settings("S", 18, nearTheTop)), kErrOverflow);
    EXPECT_EQ(FileAfter("a", Settings("S", 18, nearTheTop)), "000922337203685378 a\r\n");
    // From 15 digits on the digit test cannot trigger: the largest number fits.
    EXPECT_EQ(FileAfter("a\r\nb", Settings("S", 15, {INT64_MAX}, {0})),
              "922337203685478 a\r\n922337203685478 b\r\n");
}

// Adding and then removing gives back every line, except that a line which began with a
// numeric word loses that word and the blank after it.
TEST(BuildConvertedText, AddThenRemoveGivesBackTheLines) {
    std::mt19937 random(20240611);
    const std::vector<std::string> pieces = {
        "a", "Z", " ", "  ", "\t", "\r", "\n", std::string(1, '\0'), "5", "-", ".", ",", "e", "\\",
        "\x82\xA0", "\x95\x5C", "\x83\x40", "\x81\x40", "\x82\x50", "\x81", "\x80", "\xA0", "\xFF", "\xFD"};
    const std::vector<std::string> numbers = {"7", "00100", "-5", "+12", "1,234", "1.5", ".5", "5.", "6e3", "2E-1"};

    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> lines;
        std::vector<std::string> expected;
        const int lineCount = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < lineCount; ++i) {
            std::string rest;
            const int length = static_cast<int>(random() % 12);
            for (int j = 0; j < length; ++j) rest += pieces[random() % pieces.size()];
            // CR LF would end the line, so no line holds one.
            for (size_t at; (at = rest.find("\r\n")) != std::string::npos;) rest.erase(at, 1);
            switch (random() % 4) {
                case 0:
                    lines.push_back(numbers[random() % numbers.size()] + " " + rest);
                    expected.push_back(rest);
                    break;
                // Lines that start with no numeric word: a letter, a blank, or empty.
                case 1: lines.push_back("w" + rest); break;
                case 2: lines.push_back(" " + rest); break;
                default: lines.push_back(""); break;
            }
            if (expected.size() < lines.size()) expected.push_back(lines.back());
        }
        std::string file;
        for (const auto& line : lines) file += line + "\r\n";
        std::string want;
        for (const auto& line : expected) want += line + "\r\n";

        std::string numbered;
        ASSERT_EQ(BuildConvertedText(file, Settings("S"), numbered), ConversionOutcome::Converted);
        EXPECT_EQ(Printable(FileAfter(numbered + "\r\n", Settings("D"))), Printable(want)) << "file: " << Printable(file);
    }
}
