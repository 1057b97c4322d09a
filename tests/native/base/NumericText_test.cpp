#include "base/NumericText.h"

#include <gtest/gtest.h>

namespace {

struct NumericCase {
    const char* text;
    bool numeric;
    // The parts of a numeric text: sign, integer digits, fraction digits, exponent.
    bool negative = false;
    const char* integerDigits = "";
    const char* fractionDigits = "";
    int64_t exponent = 0;
};

void ExpectBothTests(const NumericCase& c, const base::NumberFormat& format) {
    SCOPED_TRACE(std::string("text: [") + c.text + "]");
    const auto parts = base::ParseNumericText(c.text, format);
    // The fast test decides every line of a file; it must agree with the full parse.
    EXPECT_EQ(base::IsNumeric(c.text, format), c.numeric);
    ASSERT_EQ(parts.has_value(), c.numeric);
    if (!parts) return;
    EXPECT_EQ(parts->Negative, c.negative);
    EXPECT_EQ(parts->IntegerDigits, c.integerDigits);
    EXPECT_EQ(parts->FractionDigits, c.fractionDigits);
    EXPECT_EQ(parts->Exponent, c.exponent);
}

}  // namespace

TEST(NumericText, FormsWithPointDecimalAndCommaGroups) {
    const NumericCase cases[] = {
        {"0", true, false, "0"},
        {"00100", true, false, "00100"},
        {"-5", true, true, "5"},
        {"+5", true, false, "5"},
        {"1,234,567", true, false, "1234567"},
        {"1,2,3", true, false, "123"},
        {"1,", true, false, "1"},
        {"1.5", true, false, "1", "5"},
        {".5", true, false, "", "5"},
        {"5.", true, false, "5", ""},
        {"-1,234.50", true, true, "1234", "50"},
        {"1e5", true, false, "1", "", 5},
        {"1E+05", true, false, "1", "", 5},
        {"2.5e-3", true, false, "2", "5", -3},
        {"1e99999999", true, false, "1", "", base::NumberParts::kExponentLimit},
        {"  42  ", true, false, "42"},
        {"", false},
        {"   ", false},
        {"+", false},
        {"-", false},
        {".", false},
        {"-.", false},
        {",5", false},
        {"12a", false},
        {"1e", false},
        {"1e+", false},
        {"e5", false},
        {".e5", false},
        {"1.2.3", false},
        {"--5", false},
        {"5-", false},
        {"(5)", false},
        {"$5", false},
        {"0x1F", false},
        {"&H1F", false},
        {"1 2", false},
        {"\t5", false},
        {"5\t", false},
        {"\xEF\xBC\x95", false},  // a full-width digit is not a decimal digit
    };
    for (const auto& c : cases) ExpectBothTests(c, base::NumberFormat{".", ","});
}

TEST(NumericText, FollowsTheLocaleSeparators) {
    const NumericCase commaDecimal[] = {
        {"1.234,5", true, false, "1234", "5"},
        {"1,5", true, false, "1", "5"},
        {"1.5", true, false, "15"},
        {"1,2,3", false},
    };
    for (const auto& c : commaDecimal) ExpectBothTests(c, base::NumberFormat{",", "."});

    // A group separator equal to the decimal one, or none at all, is never taken as a group.
    const NumericCase noGroups[] = {
        {"1.5", true, false, "1", "5"},
        {"1,234", false},
    };
    for (const auto& c : noGroups) ExpectBothTests(c, base::NumberFormat{".", "."});
    for (const auto& c : noGroups) ExpectBothTests(c, base::NumberFormat{".", ""});

    // Separators of more than one byte (a non-breaking space as the group separator).
    const NumericCase wideGroup[] = {
        {"1\xC2\xA0"
         "234",
         true, false, "1234"},
        {"1\xC2"
         "234",
         false},
    };
    for (const auto& c : wideGroup) ExpectBothTests(c, base::NumberFormat{",", "\xC2\xA0"});
}
