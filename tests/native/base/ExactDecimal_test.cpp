/*
 * Exercises base::ExactDecimal values built from text. ParseNumericText splits the text with a
 * point as decimal mark and a comma as grouping, FromParts makes the value or none, and
 * DecimalText shows it with its scale. The cases cover kept trailing zeros, rounding of places
 * past 28 or past 96 bits with halves to even, no value for magnitudes above 2^96 - 1, ordering
 * across scales, and ScaledRounded into int64.
 */
#include "base/ExactDecimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/support/DecimalText.h"

namespace {

const base::NumberFormat kPoint{".", ","};

// A text the parser rejects is reported as a test failure; a parsed one whose value does not fit
// gives nullopt, which Shown writes as (none).
std::optional<base::ExactDecimal> Decimal(const std::string& text) {
    const auto parts = base::ParseNumericText(text, kPoint);
    if (!parts) ADD_FAILURE() << "not numeric: " << text;
    return parts ? base::ExactDecimal::FromParts(*parts) : std::nullopt;
}

std::string Shown(const std::optional<base::ExactDecimal>& value) { return value ? DecimalText(*value) : "(none)"; }

const std::string kMax = "79228162514264337593543950335";  // 2^96 - 1

}  // namespace

TEST(ExactDecimal, HoldsTheTextsValueWithItsScale) {
    struct Case {
        std::string text;
        std::string held;
    } cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"000123.4500", "123.4500"},
        {".5", "0.5"},
        {"-7.", "-7"},
        {"1e3", "1000"},
        {"12.5e1", "125"},
        {"1.5e-3", "0.0015"},
        {"1,234.5", "1234.5"},
        {kMax, kMax},
        {"-" + kMax, "-" + kMax},
        {"7.9228162514264337593543950335e28", kMax},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(Decimal(c.text)), c.held) << c.text;
}

// Trace: 0.12345678901234567890123456785 has 29 places and its last is an exact half, so the even
// 28th digit 8 stays; in ...6775 the odd 7 goes up to 8. With 28 nines after the point the 29
// digits exceed 96 bits, so one place is dropped and the value rounds to 10 with 27 places.
TEST(ExactDecimal, RoundsPlacesItCannotHoldHalvesToEven) {
    struct Case {
        std::string text;
        std::string held;
    } cases[] = {
        // Beyond 28 places.
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},
        {"0.12345678901234567890123456775", "0.1234567890123456789012345678"},
        {"0.123456789012345678901234567850001", "0.1234567890123456789012345679"},
        {"1e-29", "0.0000000000000000000000000000"},
        {"5e-29", "0.0000000000000000000000000000"},
        {"6e-29", "0.0000000000000000000000000001"},
        {"1.5e-28", "0.0000000000000000000000000002"},
        {"2.5e-28", "0.0000000000000000000000000002"},
        {"-1e-40", "0.0000000000000000000000000000"},
        {"1e-1000000", "0.0000000000000000000000000000"},
        {"0." + std::string(100000, '0') + "1", "0.0000000000000000000000000000"},
        // Within 28 places but beyond 96 bits: fewer places, rounded once from the text.
        {"9.9999999999999999999999999999", "10.000000000000000000000000000"},
        {"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
        {"18.0000000000000000000000000001", "18.000000000000000000000000000"},
        {"79228162514264337593543950334.5", "79228162514264337593543950334"},
        {"79228162514264337593543950334.50000000001", kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(Decimal(c.text)), c.held) << c.text;
}

// Each text is above 2^96 - 1 once rounded: ...335.5 rounds half to even to ...336, one over the
// top.
TEST(ExactDecimal, HasNoValueAboveNinetySixBits) {
    for (const std::string& text : std::vector<std::string>{
             "79228162514264337593543950336", "-79228162514264337593543950336", "79228162514264337593543950335.5",
             "1e29", "1e1000000", "123456789012345678901234567890", std::string(100000, '9')}) {
        EXPECT_EQ(Shown(Decimal(text)), "(none)") << text.substr(0, 40);
    }
}

TEST(ExactDecimal, ComparesByValue) {
    struct Case {
        std::string left;
        std::string right;
        std::strong_ordering order;
    } cases[] = {
        {"1.5", "1.50", std::strong_ordering::equal},
        {"0", "-0.000", std::strong_ordering::equal},
        {"-2", "-1.5", std::strong_ordering::less},
        {"-1", "0.0000000000000000000000000001", std::strong_ordering::less},
        {"100000", "100000.0001", std::strong_ordering::less},
        {"18.4", "18", std::strong_ordering::greater},
        {kMax, "0.0000000000000000000000000001", std::strong_ordering::greater},
        {"-" + kMax, "-7.9228162514264337593543950335", std::strong_ordering::less},
        // Brought to one scale, the right one leaves 96 bits.
        {"7922816251426433759354395033.5", "7922816251426433759354395034", std::strong_ordering::less},
    };
    for (const auto& c : cases) {
        // Each pair is also checked reversed; 0 <=> order turns less into greater and leaves equal
        // as it is.
        EXPECT_EQ(*Decimal(c.left) <=> *Decimal(c.right), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(*Decimal(c.right) <=> *Decimal(c.left), 0 <=> c.order) << c.right << " vs " << c.left;
    }
    EXPECT_EQ(*Decimal("-18"), base::ExactDecimal::FromInteger(-18));
    // The magnitude of INT64_MIN, 2^63, fits in 96 bits, so it is held exactly.
    EXPECT_EQ(DecimalText(base::ExactDecimal::FromInteger(INT64_MIN)), "-9223372036854775808");
}

// ScaledRounded moves the point by places and rounds halves to even: 0.00015 at 4 places is 1.5,
// giving 2, and 0.00025 is 2.5, also 2. 922337203685477.58075 becomes ...807.5, which rounds to
// ...808, past INT64_MAX, so there is no result.
TEST(ExactDecimal, ScaledRoundedHalvesToEvenAndStaysInInt64) {
    struct Case {
        std::string text;
        int places;
        std::optional<int64_t> result;
    } cases[] = {
        {"2.5", 0, 2},
        {"3.5", 0, 4},
        {"-2.5", 0, -2},
        {"-3.5", 0, -4},
        {"0.4", 0, 0},
        {"2.50000000000000000000000001", 0, 3},
        {"7", 4, 70000},
        {"1.23456", 4, 12346},
        {"0.00005", 4, 0},
        {"0.00015", 4, 2},
        {"0.00025", 4, 2},
        {"-0.00015", 4, -2},
        {"922337203685477.5807", 4, INT64_MAX},
        {"922337203685477.58075", 4, std::nullopt},
        {"-922337203685477.5808", 4, INT64_MIN},
        {"-922337203685477.5809", 4, std::nullopt},
        {kMax, 0, std::nullopt},
        {kMax, 4, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal(c.text)->ScaledRounded(c.places), c.result) << c.text;
}
