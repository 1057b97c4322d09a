// The numeric test and the exact decimal on arbitrary texts: the fast test and the parser
// agree, both agree with a regular expression of the grammar, and the decimal agrees with
// 128-bit arithmetic wherever its value needs no rounding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "Formats.h"
#include "FuzzCheck.h"
#include "base/ExactDecimal.h"
#include "base/NumericText.h"
#include "native/support/DecimalText.h"

namespace {

using U128 = unsigned __int128;

constexpr size_t kFormats = std::size(kFuzzFormats);

std::string Literal(std::string_view text) {
    std::string pattern;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// The grammar: blanks, a sign, digits with group separators after the first digit, a
// decimal part, an exponent, blanks; at least one digit before the exponent.
std::regex GrammarOf(const base::NumberFormat& format) {
    const std::string point = Literal(format.DecimalSeparator);
    std::string digitOrGroup = "[0-9]";
    if (!format.GroupSeparator.empty() && format.GroupSeparator != format.DecimalSeparator) {
        digitOrGroup = "(?:[0-9]|" + Literal(format.GroupSeparator) + ")";
    }
    return std::regex("^ *[+-]?(?:[0-9]" + digitOrGroup + "*(?:" + point + "[0-9]*)?|" + point +
                      "[0-9]+)(?:[eE][+-]?[0-9]+)? *$");
}

const std::regex& Grammar(size_t index) {
    static const auto grammars = [] {
        std::vector<std::regex> all;
        for (const auto& format : kFuzzFormats) all.push_back(GrammarOf(format));
        return all;
    }();
    return grammars[index];
}

U128 Pow10(int n) {
    U128 value = 1;
    while (n-- > 0) value *= 10;
    return value;
}

std::string Digits(U128 value) {
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return text;
}

// value / 10^drop, halves to even.
U128 RoundOff(U128 value, int drop) {
    if (drop == 0) return value;
    const U128 divisor = Pow10(drop);
    const U128 kept = value / divisor;
    const U128 rest = value % divisor;
    const U128 half = divisor / 2;
    return kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
}

void CheckDecimal(const base::NumberParts& parts) {
    const std::optional<base::ExactDecimal> value = base::ExactDecimal::FromParts(parts);
    std::string all = parts.IntegerDigits + parts.FractionDigits;
    all.erase(0, std::min(all.find_first_not_of('0'), all.size()));
    const int64_t exponent = parts.Exponent - static_cast<int64_t>(parts.FractionDigits.size());
    const int64_t integerDigits = static_cast<int64_t>(all.size()) + exponent;

    // Up to 28 integer digits the value is below 10^28 < 2^96: it always has a decimal.
    if (!value) {
        FUZZ_CHECK(!all.empty() && integerDigits >= 29);
        return;
    }
    // Its text reads back as the same value.
    const auto again = base::ParseNumericText(DecimalText(*value), base::NumberFormat{".", ""});
    FUZZ_CHECK(again.has_value());
    const auto reread = base::ExactDecimal::FromParts(*again);
    FUZZ_CHECK(reread && *reread == *value && DecimalText(*reread) == DecimalText(*value));
    FUZZ_CHECK(value->Scale() >= 0 && value->Scale() <= base::ExactDecimal::kMaxScale);
    // A trailing zero changes the scale (where 96 bits leave room), never the value.
    if (value->Scale() < base::ExactDecimal::kMaxScale) {
        const std::string longer = DecimalText(*value) + (value->Scale() == 0 ? ".0" : "0");
        const auto widened =
            base::ExactDecimal::FromParts(*base::ParseNumericText(longer, base::NumberFormat{".", ""}));
        FUZZ_CHECK(widened && widened->Scale() >= value->Scale());
        FUZZ_CHECK((*value <=> *widened) == 0 && (*widened <=> *value) == 0);
    }

    // Values that need no rounding: at most 28 digits, at most 28 places.
    if (all.size() > 28 || exponent < -28 || integerDigits > 28) return;
    const int scale = exponent < 0 ? static_cast<int>(-exponent) : 0;
    U128 magnitude = 0;
    for (const char c : all) magnitude = magnitude * 10 + static_cast<U128>(c - '0');
    const U128 whole = magnitude * Pow10(exponent > 0 ? static_cast<int>(exponent) : 0);
    const bool negative = parts.Negative && whole != 0;
    FUZZ_CHECK(value->IsNegative() == negative);
    FUZZ_CHECK(value->Scale() == scale);
    std::string expected = Digits(whole);
    if (scale > 0) {
        if (expected.size() <= static_cast<size_t>(scale)) expected.insert(0, scale + 1 - expected.size(), '0');
        expected.insert(expected.size() - scale, ".");
    }
    FUZZ_CHECK(DecimalText(*value) == (negative ? "-" : "") + expected);

    // Rounded to whole numbers and to ten-thousandths, as the options take them.
    for (const int places : {0, 4}) {
        const U128 scaled = places >= scale ? whole * Pow10(places - scale) : RoundOff(whole, scale - places);
        const U128 limit = static_cast<U128>(INT64_MAX) + (negative ? 1 : 0);
        const std::optional<int64_t> rounded = value->ScaledRounded(places);
        if (scaled > limit) {
            FUZZ_CHECK(!rounded);
        } else {
            const auto bits = static_cast<uint64_t>(scaled);
            FUZZ_CHECK(rounded && *rounded == static_cast<int64_t>(negative ? 0 - bits : bits));
        }
    }

    // Against the bounds the options test.
    for (const int64_t bound : {int64_t{0}, int64_t{18}, int64_t{100000}, int64_t{-1}}) {
        const U128 boundMagnitude = static_cast<U128>(bound < 0 ? -bound : bound) * Pow10(scale);
        const bool boundNegative = bound < 0;
        int expectedOrder;  // sign of value - bound
        if (negative != boundNegative) {
            expectedOrder = negative ? -1 : 1;
        } else {
            const int magnitudes = whole < boundMagnitude ? -1 : whole > boundMagnitude ? 1 : 0;
            expectedOrder = negative ? -magnitudes : magnitudes;
        }
        const auto order = *value <=> base::ExactDecimal::FromInteger(bound);
        FUZZ_CHECK((order < 0) == (expectedOrder < 0) && (order == 0) == (expectedOrder == 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t formatIndex = data[0] % kFormats;
    const base::NumberFormat& format = kFuzzFormats[formatIndex];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<base::NumberParts> parts = base::ParseNumericText(text, format);
    FUZZ_CHECK(base::IsNumeric(text, format) == parts.has_value());
    // The expression's matcher recurses per character: short texts only.
    if (text.size() <= 64) {
        FUZZ_CHECK(std::regex_match(text.begin(), text.end(), Grammar(formatIndex)) == parts.has_value());
    }
    if (!parts) return 0;
    FUZZ_CHECK(!(parts->IntegerDigits + parts->FractionDigits).empty());
    FUZZ_CHECK((parts->IntegerDigits + parts->FractionDigits).find_first_not_of("0123456789") == std::string::npos);
    FUZZ_CHECK(parts->Exponent >= -base::NumberParts::kExponentLimit &&
               parts->Exponent <= base::NumberParts::kExponentLimit);
    CheckDecimal(*parts);
    return 0;
}
