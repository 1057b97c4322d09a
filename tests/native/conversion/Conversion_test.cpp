#include "conversion/Conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"

using conversion::BuildConvertedText;

namespace {

using namespace std::string_literals;

conversion::ConversionSettings Settings(const char* mode, int16_t numLen = 5,
                                        base::FixedPoint start = base::FixedPoint::FromWhole(100),
                                        base::FixedPoint pitch = base::FixedPoint::FromWhole(100)) {
    conversion::ConversionSettings settings;
    settings.mode =
        std::string_view(mode) == "S" ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove;
    settings.digits = numLen;
    settings.first = start;
    settings.step = pitch;
    return settings;
}

std::string Printable(const std::string& bytes);

struct StreamRun {
    conversion::ConversionOutcome outcome = conversion::ConversionOutcome::Converted;
    std::string file;  // the whole new text
};

// The stream fed the bytes in pieces: cut at the given places (ascending), the rest whole;
// fed again from the start when it asks for it.
StreamRun Streamed(std::string_view bytes, const conversion::ConversionSettings& settings,
                   const std::vector<size_t>& cuts) {
    StreamRun run;
    conversion::ConversionStream stream(settings);
    conversion::OutputBuffer output;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t i = 0, from = 0; i < ends.size(); from = ends[i++]) {
        run.outcome = stream.Convert(bytes.substr(from, ends[i] - from), output);
        if (run.outcome == conversion::ConversionOutcome::DigitCountExceeded) return run;
        if (run.outcome == conversion::ConversionOutcome::StartAgain) {
            EXPECT_EQ(output.Size, 0u);
            run.file.clear();
            i = 0;
            from = 0;
            run.outcome = stream.Convert(bytes.substr(0, ends[0]), output);
            EXPECT_NE(run.outcome, conversion::ConversionOutcome::StartAgain);
            if (run.outcome == conversion::ConversionOutcome::DigitCountExceeded) return run;
        }
        run.file += output.View();
    }
    run.outcome = stream.Finish(output);
    run.file += output.View();
    return run;
}

// Ways of cutting a file into pieces: at every place for a short file, else into pieces of a
// few sizes, down to single bytes. A line, a CR LF or a byte-order mark may span pieces.
std::vector<std::vector<size_t>> Cuttings(size_t size) {
    std::vector<std::vector<size_t>> cuttings = {{}, {0}};
    if (size <= 64) {
        for (size_t at = 1; at < size; ++at) cuttings.push_back({at});
        for (size_t at = 1; at + 1 < size; ++at) cuttings.push_back({at, at + 1});
    }
    for (size_t piece : {1, 2, 3, 7, 64, 4099}) {
        if (piece >= size) break;
        std::vector<size_t> cuts;
        for (size_t at = piece; at < size; at += piece) cuts.push_back(at);
        cuttings.push_back(std::move(cuts));
    }
    return cuttings;
}

// The new text, which the whole-text build and the stream however fed must agree on;
// empty when the digit count is exceeded.
std::optional<std::string> Converted(std::string_view bytes, const conversion::ConversionSettings& settings) {
    std::string output = "left over from an earlier run";
    const auto outcome = conversion::BuildConvertedText(bytes, settings, output);
    for (const auto& cuts : Cuttings(bytes.size())) {
        const StreamRun streamed = Streamed(bytes, settings, cuts);
        EXPECT_EQ(streamed.outcome, outcome)
            << "file: " << Printable(std::string(bytes)) << ", " << cuts.size() << " cuts";
        if (outcome == conversion::ConversionOutcome::Converted && streamed.file != output) {
            ADD_FAILURE() << "file: " << Printable(std::string(bytes)) << ", " << cuts.size() << " cuts, first at "
                          << (cuts.empty() ? 0 : cuts.front()) << "\nstreamed: " << Printable(streamed.file)
                          << "\nwhole:    " << Printable(output);
            break;
        }
    }
    if (outcome == conversion::ConversionOutcome::DigitCountExceeded) return std::nullopt;
    return output;
}

// The file as it is after the run.
std::string FileAfter(std::string_view bytes, const conversion::ConversionSettings& settings) {
    const auto text = Converted(bytes, settings);
    EXPECT_TRUE(text.has_value()) << "digit count exceeded";
    return text.value_or("");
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

void ExpectConversions(const std::vector<TextCase>& cases, const conversion::ConversionSettings& settings) {
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(FileAfter(c.before, settings)), Printable(c.after)) << "file: " << Printable(c.before);
    }
}

// The number of the error that the whole-text build and the stream raise, or 0.
int32_t RaisedNumber(const std::string& bytes, const conversion::ConversionSettings& settings) {
    int32_t numbers[2] = {};
    std::string descriptions[2];
    for (int way = 0; way < 2; ++way) {
        try {
            std::string output;
            way == 0 ? conversion::BuildConvertedText(bytes, settings, output)
                     : Streamed(bytes, settings, Cuttings(bytes.size()).back()).outcome;
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(error.Record().Source, "Zorvek");
            EXPECT_FALSE(error.Record().Description.empty());
            numbers[way] = error.Record().Number;
            descriptions[way] = error.Record().Description;
        }
    }
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(descriptions[0], descriptions[1]);
    return numbers[0];
}

}  // namespace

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
        Settings("S"));
    ExpectConversions({{"00100 alpha\r\n00200 beta\r\n", "00010 alpha\r\n00020 beta\r\n"}},
                      Settings("S", 5, base::FixedPoint::FromWhole(10), base::FixedPoint::FromWhole(10)));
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
    const std::string buffer = "\r\nx\r\n";
    EXPECT_EQ(FileAfter(std::string_view(buffer).substr(1), Settings("S")), "00100 \nx\r\n");

    // LF (10) comes before CR (13): LF alone ends the lines, the CR is a byte of the second.
    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
    ExpectConversions({{allBytes, "00100 " + allBytes.substr(0, 11) + "00200 " + allBytes.substr(11) + "\n"}},
                      Settings("S"));
    ExpectConversions({{allBytes, allBytes + "\n"}}, Settings("D"));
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
        {25, 100, "a", "0000000000000000000000100 a\r\n"},
        {5, 9'900, "a\r\nb\r\nc", "09900 a\r\n10000 b\r\n10100 c\r\n"},
        {14, 99'999'999'999'999, "a", "99999999999999 a\r\n"},
        {14, 100'000'000'000'000, "a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NumLen " << c.numLen << ", start " << c.start << ", file "
                                        << Printable(c.before));
        const auto text = Converted(c.before, Settings("S", c.numLen, base::FixedPoint::FromWhole(c.start)));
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
        int16_t numLen;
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
        SCOPED_TRACE(testing::Message() << "NumLen " << c.numLen << ", start " << c.start.TenThousandths << ", pitch "
                                        << c.pitch.TenThousandths);
        const auto text = Converted("a\r\nb\r\nc\r\nd\r\ne", Settings("S", c.numLen, c.start, c.pitch));
        if (c.after == nullptr) {
            EXPECT_FALSE(text.has_value());
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.after);
        }
    }
}

TEST(BuildConvertedText, RaisesInvalidArgumentWhenNoLineResultsAndOverflowPastTheRange) {
    EXPECT_EQ(RaisedNumber("", Settings("S")), base::kErrInvalidArgument);
    EXPECT_EQ(RaisedNumber("", Settings("D")), base::kErrInvalidArgument);

    // The number after the last line still has to be formed: it leaves the range here.
    const base::FixedPoint nearTheTop{INT64_MAX - base::FixedPoint::FromWhole(100).TenThousandths};
    EXPECT_EQ(RaisedNumber("a", Settings("S", 18, nearTheTop)), 0);
    EXPECT_EQ(RaisedNumber("a\r\nb", Settings("S", 18, nearTheTop)), base::kErrOverflow);
    EXPECT_EQ(FileAfter("a", Settings("S", 18, nearTheTop)), "000922337203685378 a\r\n");
    // From 15 digits on the digit test cannot trigger: the largest number fits.
    EXPECT_EQ(FileAfter("a\r\nb", Settings("S", 15, {INT64_MAX}, {0})), "922337203685478 a\r\n922337203685478 b\r\n");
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
    EXPECT_TRUE(FileAfter(file, Settings("S", 7)) == numbered);
    EXPECT_TRUE(FileAfter(file, Settings("D")) == stripped);

    // Nothing but empty lines: every LF ends a line, each one needs its number.
    std::string emptyLines;
    std::string emptyLinesNumbered;
    for (int i = 0; i < 10000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%07d ", 100 * (i + 1));
        emptyLines += "\r\n";
        emptyLinesNumbered += number + std::string("\r\n");
    }
    EXPECT_TRUE(FileAfter(emptyLines, Settings("S", 7)) == emptyLinesNumbered);
}

// Whole numbers are moved on in their text, digit by digit with carries: each line's number
// is what decimal arithmetic gives, and the digit count is exceeded at the first line whose
// number needs one digit more.
TEST(BuildConvertedText, WholeNumbersCarryThroughEveryDigit) {
    struct Case {
        int16_t numLen;
        uint64_t start;
        uint64_t pitch;
        size_t lines;
    } cases[] = {
        {1, 0, 1, 10},
        {1, 0, 1, 11},
        {3, 1, 7, 150},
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
        SCOPED_TRACE(testing::Message() << "NumLen " << c.numLen << ", start " << c.start << ", pitch " << c.pitch
                                        << ", lines " << c.lines);
        std::string file;
        std::string numbered;
        uint64_t number = c.start;
        bool exceeded = false;
        for (size_t i = 0; i < c.lines; ++i, number += c.pitch) {
            const std::string digits = std::to_string(number);
            exceeded = exceeded || digits.size() > static_cast<size_t>(c.numLen);
            file += "line\r\n";
            const auto width = static_cast<size_t>(c.numLen);
            numbered += std::string(width - std::min(digits.size(), width), '0') + digits + " line\r\n";
        }
        std::string output;
        const auto outcome = conversion::BuildConvertedText(
            file,
            Settings("S", c.numLen, base::FixedPoint::FromWhole(static_cast<int64_t>(c.start)),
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
            Settings("D"));
    }
}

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

        const std::string numbered = FileAfter(file, Settings("S"));
        EXPECT_EQ(Printable(FileAfter(numbered, Settings("D"))), Printable(want)) << "file: " << Printable(file);
    }
}

TEST(BuildConvertedText, Utf8MarkStaysInFront) {
    const std::string mark = "\xEF\xBB\xBF";
    ExpectConversions({{mark + "alpha\r\n1 beta", mark + "00100 alpha\r\n00200 beta\r\n"},
                       {mark + "00100 alpha\r\n", mark + "00100 alpha\r\n"},
                       {mark + "alpha\nbeta", mark + "00100 alpha\n00200 beta\n"}},
                      Settings("S"));
    ExpectConversions(
        {{mark + "00100 alpha\r\n00200 beta\r\n", mark + "alpha\r\nbeta\r\n"}, {mark + "12 x", mark + "x\r\n"}},
        Settings("D"));
    // UTF-8 without a mark is only bytes: ü and 文 pass through as they are.
    ExpectConversions({{"\xC3\xBC\r\n\xE6\x96\x87 1", "00100 \xC3\xBC\r\n00200 \xE6\x96\x87 1\r\n"}}, Settings("S"));
    // A mark alone leaves no line to convert, as an empty file does.
    EXPECT_EQ(RaisedNumber(mark, Settings("S")), base::kErrInvalidArgument);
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
        Settings("S"));
    ExpectConversions(
        {
            {"00100 alpha\n00200 beta\n", "alpha\nbeta\n"},
            {"1 a\r2 b", "a\rb\r"},
            {"12\n", "\n"},
            {"12\r", "\r"},
            {"1 a\n2 b\r\n3 c", "a\n2 b\r\nc\r\n"},
        },
        Settings("D"));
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
        EXPECT_EQ(FileAfter(withReturn, Settings("S")), numbered);
        // A CR LF: the lines end there alone.
        const std::string withCrLf = lfText.substr(0, at) + "\r\n" + lfText.substr(at);
        EXPECT_EQ(FileAfter(withCrLf, Settings("S")),
                  "00100 " + lfText.substr(0, at) + "\r\n00200 " + lfText.substr(at) + "\r\n");
    }
}

// While a stream has seen LF alone, a number with too many digits may belong to a line that
// a later CR LF makes longer: the digit test counts the lines of the file's own break.
TEST(BuildConvertedText, DigitTestCountsTheLinesOfTheFilesOwnBreak) {
    const auto narrow = Settings("S", 3, base::FixedPoint::FromWhole(900));
    EXPECT_FALSE(Converted("a\nb\nc\n", narrow).has_value());
    EXPECT_EQ(Converted("a\nb\nc\r\n", narrow), "900 a\nb\nc\r\n");
    EXPECT_EQ(Converted("a\rb\rc\nd", narrow), std::nullopt);
    EXPECT_EQ(Converted("a\rb\rc\r\nd", narrow), std::nullopt);
    EXPECT_EQ(Converted("a\rb\nc\r\n", narrow), "900 a\rb\nc\r\n");
    // Past the fixed-point range likewise.
    const auto nearTheTop =
        Settings("S", 18, base::FixedPoint{INT64_MAX - base::FixedPoint::FromWhole(100).TenThousandths});
    EXPECT_EQ(RaisedNumber("a\nb\nc", nearTheTop), base::kErrOverflow);
    EXPECT_EQ(RaisedNumber("a\nb\nc\r\n", nearTheTop), 0);
    EXPECT_EQ(RaisedNumber("a\nb\nc\r\nd", nearTheTop), base::kErrOverflow);
}

namespace {

// A text as a UTF-16 file with its mark, in either byte order.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

// UTF-16 files are numbered in units, in their byte order, by the same rules as bytes.
TEST(BuildConvertedText, Utf16InBothByteOrders) {
    struct Case {
        const char* mode;
        std::u16string before;
        std::u16string after;
    };
    const std::vector<Case> cases = {
        {"S", u"一行目\r\n二行目\r\n", u"00100 一行目\r\n00200 二行目\r\n"},
        {"S", u"一行目\n二行目", u"00100 一行目\n00200 二行目\n"},
        {"S", u"一行目\r二行目\r", u"00100 一行目\r00200 二行目\r"},
        {"S", u"a\nb\r\nc", u"00100 a\nb\r\n00200 c\r\n"},
        {"S", u"ひとつ", u"00100 ひとつ\r\n"},
        {"S", u"00100 a\r\n00200 b\r\n", u"00100 a\r\n00200 b\r\n"},
        // Units whose bytes look like CR, LF, a blank or digits are none of them: 㴍 (3D0D),
        // 上 (4E0A), ਊ (0A0A), ℠ (2120), ı (0131), 㐱 (3431).
        {"S", u"㴍上ਊ\r\n", u"00100 㴍上ਊ\r\n"},
        {"D", u"1℠ x\n1ı x\n㐱 x\n", u"1℠ x\n1ı x\n㐱 x\n"},
        // Surrogate pairs and lone halves pass through exactly.
        {"S", u"\U0001F600 \xD800x\n\xDC00\n", u"00100 \U0001F600 \xD800x\n00200 \xDC00\n"},
        {"D", u"12 \U0001F600\xDBFF\n\xDFFF 1\n", u"\U0001F600\xDBFF\n\xDFFF 1\n"},
        // The numeric word: sign, separators, decimal part, exponent; full-width digits and an
        // ideographic space after a number are not numbers, as in bytes.
        {"D", u"-5 a\r\n1,234.5 b\r\n2e-3 c\r\n12a d\r\n１２ e\r\n12　f\r\n12\tg\r\n",
         u"a\r\nb\r\nc\r\n12a d\r\n１２ e\r\n12　f\r\n12\tg\r\n"},
        {"D", u"00100 a\n00200 b", u"a\nb\n"},
        {"D", u"12", u"\r\n"},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "big-endian " : "little-endian ") << c.mode);
            ExpectConversions({{Utf16File(c.before, bigEndian), Utf16File(c.after, bigEndian)}}, Settings(c.mode));
        }
        // Renumbering, and adding then removing.
        const std::string file = Utf16File(u"00100 a\n00200 b\n", bigEndian);
        EXPECT_EQ(FileAfter(file, Settings("S", 5, base::FixedPoint::FromWhole(10), base::FixedPoint::FromWhole(10))),
                  Utf16File(u"00010 a\n00020 b\n", bigEndian));
        EXPECT_EQ(FileAfter(FileAfter(Utf16File(u"α\nβ\n", bigEndian), Settings("S")), Settings("D")),
                  Utf16File(u"α\nβ\n", bigEndian));
        // The locale's separators, given in UTF-8: a no-break space groups digits in France.
        auto french = Settings("D");
        french.FormatUtf8 = {",", "\xC2\xA0"};
        ExpectConversions({{Utf16File(u"1\u00A0234,5 a\n1.5 b\n", bigEndian), Utf16File(u"a\n1.5 b\n", bigEndian)}},
                          french);
        // The digit test, the overflow and an empty file as for bytes.
        EXPECT_FALSE(Converted(Utf16File(u"a\nb", bigEndian), Settings("S", 3, base::FixedPoint::FromWhole(900))));
        EXPECT_EQ(FileAfter(Utf16File(u"a", bigEndian), Settings("S", 20)),
                  Utf16File(u"00000000000000000100 a\r\n", bigEndian));
        EXPECT_EQ(RaisedNumber(Utf16File(u"", bigEndian), Settings("S")), base::kErrInvalidArgument);
        EXPECT_EQ(RaisedNumber(Utf16File(u"a\nb", bigEndian), Settings("S", 18, {INT64_MAX})), base::kErrOverflow);
    }
}

// In UTF-16 too a word of digits before a blank is taken off however long it is; units whose
// low byte is a digit or a blank are neither: 㜷 (3737), 㜠 (3720), ķ (0137).
TEST(BuildConvertedText, Utf16RemoveDigitWordsOfEveryLength) {
    for (size_t length = 1; length <= 20; ++length) {
        const std::u16string word(length, u'7');
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " digits, " << (bigEndian ? "big" : "little") << "-endian");
            ExpectConversions(
                {{Utf16File(
                      word + u" x\r\n" + word + u"㜠y\r\n" + word + u"ķ z\r\n㜷7 w\r\n" + word + u"\r\n" + word + u" v",
                      bigEndian),
                  Utf16File(u"x\r\n" + word + u"㜠y\r\n" + word + u"ķ z\r\n㜷7 w\r\n\r\nv\r\n", bigEndian)}},
                Settings("D"));
        }
    }
}

// Long UTF-16 texts, whose line ends are found sixteen units a step: units whose bytes are a
// CR or LF byte are none, a lone CR or LF in a CR LF text stays in its line.
TEST(BuildConvertedText, Utf16LinesOfLongTexts) {
    std::mt19937 random(20240611);
    const std::u16string units = u"a上㴍\u0D0A\u0A0D\u0D00\u0A00\u000D\u000A \xD800\xDC00";
    for (const bool bigEndian : {false, true}) {
        for (const std::u16string_view lineBreak : {u"\r\n", u"\n"}) {
            std::u16string text, numbered;
            for (int i = 0; i < 500; ++i) {
                std::u16string line;
                const size_t length = random() % 90;
                for (size_t j = 0; j < length; ++j) {
                    const char16_t unit = units[random() % units.size()];
                    // Only a CR LF text keeps lone CR and LF units inside its lines.
                    if ((unit == u'\r' || unit == u'\n') && (lineBreak == u"\n" || line.ends_with(u'\r'))) continue;
                    line += unit;
                }
                if (lineBreak == u"\r\n" && line.ends_with(u'\r')) line.pop_back();
                const std::string number = std::to_string(100 * (i + 1));
                text += line;
                text += lineBreak;
                numbered += std::u16string(7 - number.size(), u'0') + std::u16string(number.begin(), number.end()) +
                            u" " + line;
                numbered += lineBreak;
            }
            SCOPED_TRACE(testing::Message() << (bigEndian ? "big-endian" : "little-endian") << ", "
                                            << (lineBreak.size() == 2 ? "CR LF" : "LF"));
            EXPECT_TRUE(FileAfter(Utf16File(text, bigEndian), Settings("S", 7)) == Utf16File(numbered, bigEndian));
        }
    }
}

// A UTF-16 file of odd length is cut off inside a unit: refused, whatever the rest holds.
TEST(BuildConvertedText, Utf16OfOddLengthIsRefused) {
    for (const std::string& file : {"\xFF\xFE"
                                    "a"s,
                                    "\xFE\xFF"
                                    "\0a\0\n\0"s,
                                    "\xFF\xFE"
                                    "a\0\r\0\n\0b"s}) {
        for (const char* mode : {"S", "D"}) {
            EXPECT_EQ(RaisedNumber(file, Settings(mode)), base::kErrInvalidFileFormat)
                << Printable(file) << " " << mode;
        }
    }
    // A number with too many digits may stop a stream before the end, where the odd length
    // shows: it comes first however the file is cut.
    EXPECT_FALSE(Converted("\xFF\xFE"
                           "a\0\r\0b\0\r\0c"s,
                           Settings("S", 3, base::FixedPoint::FromWhole(900)))
                     .has_value());
}
