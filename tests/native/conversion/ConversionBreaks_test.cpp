#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "conversion/Conversion.h"
#include "native/conversion/ConversionCases.h"

using namespace conversion_cases;
using namespace std::string_literals;

// Adding and then removing gives back every line, except that a line which began with a
// numeric word loses that word and the blank after it.
TEST(BuildConvertedText, AddThenRemoveGivesBackTheLines) {
    std::mt19937 random(20240611);
    const std::vector<std::string> pieces = {
        "a",        "Z",        " ",        "  ",   "\t",   "\r",   "\n",       std::string(1, '\0'),
        "5",        "-",        ".",        ",",    "e",    "\\",   "\x82\xA0", "\x95\x5C",
        "\x83\x40", "\x81\x40", "\x82\x50", "\x81", "\x80", "\xA0", "\xFF",     "\xFD"};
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
                case 1:
                    lines.push_back("w" + rest);
                    break;
                case 2:
                    lines.push_back(" " + rest);
                    break;
                default:
                    lines.push_back("");
                    break;
            }
            if (expected.size() < lines.size()) expected.push_back(lines.back());
        }
        std::string file;
        for (const auto& line : lines) file += line + "\r\n";
        std::string want;
        for (const auto& line : expected) want += line + "\r\n";

        const std::string numbered = FileAfter(file, Settings(Add));
        EXPECT_EQ(Printable(FileAfter(numbered, Settings(Remove))), Printable(want)) << "file: " << Printable(file);
    }
}

TEST(BuildConvertedText, Utf8MarkStaysInFront) {
    const std::string mark = "\xEF\xBB\xBF";
    ExpectConversions({{mark + "alpha\r\n1 beta", mark + "00100 alpha\r\n00200 beta\r\n"},
                       {mark + "00100 alpha\r\n", mark + "00100 alpha\r\n"},
                       {mark + "alpha\nbeta", mark + "00100 alpha\n00200 beta\n"}},
                      Settings(Add));
    ExpectConversions(
        {{mark + "00100 alpha\r\n00200 beta\r\n", mark + "alpha\r\nbeta\r\n"}, {mark + "12 x", mark + "x\r\n"}},
        Settings(Remove));
    // UTF-8 without a mark is only bytes: ü and 文 pass through as they are.
    ExpectConversions({{"\xC3\xBC\r\n\xE6\x96\x87 1", "00100 \xC3\xBC\r\n00200 \xE6\x96\x87 1\r\n"}}, Settings(Add));
    // A mark alone leaves no line to convert, as an empty file does.
    EXPECT_EQ(RaisedNumber(mark, Settings(Add)), base::kErrInvalidArgument);
}

// The line break is the file's own: CR LF wherever the text holds one, else LF, else CR.
TEST(BuildConvertedText, LinesEndAtTheFilesOwnBreak) {
    ExpectConversions(
        {
            {"alpha\nbeta\n", "00100 alpha\n00200 beta\n"},
            {"alpha\nbeta", "00100 alpha\n00200 beta\n"},
            {"alpha\n\nbeta\n\n", "00100 alpha\n00200 \n00300 beta\n00400 \n"},
            {"\n", "00100 \n"},
            {"alpha\rbeta\r", "00100 alpha\r00200 beta\r"},
            {"alpha\rbeta", "00100 alpha\r00200 beta\r"},
            {"\r\r", "00100 \r00200 \r"},
            {"alpha\r", "00100 alpha\r"},
            // A CR in an LF file, and LF before CR, stay inside their lines.
            {"a\rb\nc\n", "00100 a\rb\n00200 c\n"},
            {"a\n\rb", "00100 a\n00200 \rb\n"},
            {"a\rb\r\nc\nd", "00100 a\rb\r\n00200 c\nd\r\n"},
            // One CR LF anywhere keeps the whole file at CR LF, as before.
            {"a\nb\nc\r\n", "00100 a\nb\nc\r\n"},
            {"a\rb\rc\r\nd\re", "00100 a\rb\rc\r\n00200 d\re\r\n"},
            {"1 a\n2 b\n3 c\r\n4 d", "00100 a\n2 b\n3 c\r\n00200 d\r\n"},
            // No break at all: one line, ended with CR LF.
            {"alpha", "00100 alpha\r\n"},
        },
        Settings(Add));
    ExpectConversions(
        {
            {"00100 alpha\n00200 beta\n", "alpha\nbeta\n"},
            {"1 a\r2 b", "a\rb\r"},
            {"12\n", "\n"},
            {"12\r", "\r"},
            {"1 a\n2 b\r\n3 c", "a\n2 b\r\nc\r\n"},
        },
        Settings(Remove));
}

// A long text of LF lines searched for the one CR LF that makes it a CR LF text: wherever it
// is (before, within or after the first LF, in any block of the text), and a CR alone
// anywhere, which changes nothing.
TEST(BuildConvertedText, OneCrLfAnywhereInALongLfText) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i) * 5, 'x'));
    std::string lfText;
    for (const auto& line : lines) lfText += line + "\n";
    for (size_t at = 0; at < lfText.size(); at += 3) {
        if (lfText[at] == '\n') continue;
        SCOPED_TRACE(testing::Message() << "at " << at);
        // A CR alone: each LF line keeps its number.
        const std::string withReturn = lfText.substr(0, at) + "\r" + lfText.substr(at);
        std::string numbered;
        int number = 100;
        for (size_t from = 0, end; from < withReturn.size(); from = end + 1, number += 100) {
            end = withReturn.find('\n', from);
            const std::string digits = std::to_string(number);
            numbered += std::string(5 - digits.size(), '0') + digits + " " + withReturn.substr(from, end + 1 - from);
        }
        EXPECT_EQ(FileAfter(withReturn, Settings(Add)), numbered);
        // A CR LF: the lines end there alone.
        const std::string withCrLf = lfText.substr(0, at) + "\r\n" + lfText.substr(at);
        EXPECT_EQ(FileAfter(withCrLf, Settings(Add)),
                  "00100 " + lfText.substr(0, at) + "\r\n00200 " + lfText.substr(at) + "\r\n");
    }
}

// While a stream has seen LF alone, a number with too many digits may belong to a line that
// a later CR LF makes longer: the digit test counts the lines of the file's own break.
TEST(BuildConvertedText, DigitTestCountsTheLinesOfTheFilesOwnBreak) {
    const auto narrow = Settings(Add, 3, base::FixedPoint::FromWhole(900));
    EXPECT_FALSE(Converted("a\nb\nc\n", narrow).has_value());
    EXPECT_EQ(Converted("a\nb\nc\r\n", narrow), "900 a\nb\nc\r\n");
    EXPECT_EQ(Converted("a\rb\rc\nd", narrow), std::nullopt);
    EXPECT_EQ(Converted("a\rb\rc\r\nd", narrow), std::nullopt);
    EXPECT_EQ(Converted("a\rb\nc\r\n", narrow), "900 a\rb\nc\r\n");
    // Past the fixed-point range likewise.
    const auto nearTheTop =
        Settings(Add, 18, base::FixedPoint{INT64_MAX - base::FixedPoint::FromWhole(100).TenThousandths});
    EXPECT_EQ(RaisedNumber("a\nb\nc", nearTheTop), base::kErrOverflow);
    EXPECT_EQ(RaisedNumber("a\nb\nc\r\n", nearTheTop), 0);
    EXPECT_EQ(RaisedNumber("a\nb\nc\r\nd", nearTheTop), base::kErrOverflow);
}
