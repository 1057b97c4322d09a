#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "conversion/Conversion.h"
#include "native/conversion/ConversionCases.h"

using namespace conversion_cases;
using namespace std::string_literals;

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
        conversion::ConversionMode mode;
        std::u16string before;
        std::u16string after;
    };
    const std::vector<Case> cases = {
        {Add, u"一行目\r\n二行目\r\n", u"00100 一行目\r\n00200 二行目\r\n"},
        {Add, u"一行目\n二行目", u"00100 一行目\n00200 二行目\n"},
        {Add, u"一行目\r二行目\r", u"00100 一行目\r00200 二行目\r"},
        {Add, u"a\nb\r\nc", u"00100 a\nb\r\n00200 c\r\n"},
        {Add, u"ひとつ", u"00100 ひとつ\r\n"},
        {Add, u"00100 a\r\n00200 b\r\n", u"00100 a\r\n00200 b\r\n"},
        // Units whose bytes look like CR, LF, a blank or digits are none of them: 㴍 (3D0D),
        // 上 (4E0A), ਊ (0A0A), ℠ (2120), ı (0131), 㐱 (3431).
        {Add, u"㴍上ਊ\r\n", u"00100 㴍上ਊ\r\n"},
        {Remove, u"1℠ x\n1ı x\n㐱 x\n", u"1℠ x\n1ı x\n㐱 x\n"},
        // Surrogate pairs and lone halves pass through exactly.
        {Add, u"\U0001F600 \xD800x\n\xDC00\n", u"00100 \U0001F600 \xD800x\n00200 \xDC00\n"},
        {Remove, u"12 \U0001F600\xDBFF\n\xDFFF 1\n", u"\U0001F600\xDBFF\n\xDFFF 1\n"},
        // The numeric word: sign, separators, decimal part, exponent; full-width digits and an
        // ideographic space after a number are not numbers, as in bytes.
        {Remove, u"-5 a\r\n1,234.5 b\r\n2e-3 c\r\n12a d\r\n１２ e\r\n12　f\r\n12\tg\r\n",
         u"a\r\nb\r\nc\r\n12a d\r\n１２ e\r\n12　f\r\n12\tg\r\n"},
        {Remove, u"00100 a\n00200 b", u"a\nb\n"},
        {Remove, u"12", u"\r\n"},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "big-endian " : "little-endian ") << ModeName(c.mode));
            ExpectConversions({{Utf16File(c.before, bigEndian), Utf16File(c.after, bigEndian)}}, Settings(c.mode));
        }
        // Renumbering, and adding then removing.
        const std::string file = Utf16File(u"00100 a\n00200 b\n", bigEndian);
        EXPECT_EQ(FileAfter(file, Settings(Add, 5, base::FixedPoint::FromWhole(10), base::FixedPoint::FromWhole(10))),
                  Utf16File(u"00010 a\n00020 b\n", bigEndian));
        EXPECT_EQ(FileAfter(FileAfter(Utf16File(u"α\nβ\n", bigEndian), Settings(Add)), Settings(Remove)),
                  Utf16File(u"α\nβ\n", bigEndian));
        // The locale's separators, given in UTF-8: a no-break space groups digits in France.
        auto french = Settings(Remove);
        french.FormatUtf8 = {",", "\xC2\xA0"};
        ExpectConversions({{Utf16File(u"1\u00A0234,5 a\n1.5 b\n", bigEndian), Utf16File(u"a\n1.5 b\n", bigEndian)}},
                          french);
        // The digit test, the overflow and an empty file as for bytes.
        EXPECT_FALSE(Converted(Utf16File(u"a\nb", bigEndian), Settings(Add, 3, base::FixedPoint::FromWhole(900))));
        EXPECT_EQ(FileAfter(Utf16File(u"a", bigEndian), Settings(Add, 20)),
                  Utf16File(u"00000000000000000100 a\r\n", bigEndian));
        EXPECT_EQ(RaisedNumber(Utf16File(u"", bigEndian), Settings(Add)), base::kErrInvalidArgument);
        EXPECT_EQ(RaisedNumber(Utf16File(u"a\nb", bigEndian), Settings(Add, 18, {INT64_MAX})), base::kErrOverflow);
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
                Settings(Remove));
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
            EXPECT_TRUE(FileAfter(Utf16File(text, bigEndian), Settings(Add, 7)) == Utf16File(numbered, bigEndian));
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
        for (const conversion::ConversionMode mode : {Add, Remove}) {
            EXPECT_EQ(RaisedNumber(file, Settings(mode)), base::kErrInvalidFileFormat)
                << Printable(file) << " " << ModeName(mode);
        }
    }
    // A number with too many digits may stop a stream before the end, where the odd length
    // shows: it comes first however the file is cut.
    EXPECT_FALSE(Converted("\xFF\xFE"
                           "a\0\r\0b\0\r\0c"s,
                           Settings(Add, 3, base::FixedPoint::FromWhole(900)))
                     .has_value());
}
