#include "base/NumericText.h"

#include <algorithm>

namespace base {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first byte alone rules out nearly every text, without a call to compare.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && !text.empty() && text.front() == prefix.front() && text.starts_with(prefix);
}

bool ConsumePrefix(std::string_view& rest, std::string_view prefix) {
    if (!StartsWith(rest, prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

// Takes the run of digits at the front of rest off and returns it.
std::string_view TakeDigits(std::string_view& rest) {
    const auto end = std::find_if_not(rest.begin(), rest.end(), IsDigit);
    const std::string_view digits = rest.substr(0, static_cast<size_t>(end - rest.begin()));
    rest.remove_prefix(digits.size());
    return digits;
}

// The one scanner behind both IsNumeric and ParseNumericText, so the two can never
// disagree. The parts are filled only when asked for; the line-by-line test of a large
// file asks for none and so allocates nothing.
bool ScanNumeric(std::string_view text, const NumberFormat& format, NumberParts* parts) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == ' ' || rest.back() == ' ')) rest = TrimBlanks(rest);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Integer part: digits, with group separators allowed once a digit has been seen.
    // A separator equal to the decimal one would make "1.5" ambiguous: it is not taken.
    const auto consumeGroup = [&] {
        return StartsWith(rest, format.GroupSeparator) && format.GroupSeparator != format.DecimalSeparator &&
               ConsumePrefix(rest, format.GroupSeparator);
    };
    bool integerDigits = false;
    while (true) {
        const std::string_view digits = TakeDigits(rest);
        if (!digits.empty()) {
            integerDigits = true;
            if (parts) parts->IntegerDigits += digits;
        }
        if (!integerDigits || !consumeGroup()) break;
    }
    bool fractionDigits = false;
    if (ConsumePrefix(rest, format.DecimalSeparator)) {
        const std::string_view digits = TakeDigits(rest);
        fractionDigits = !digits.empty();
        if (parts) parts->FractionDigits = digits;
    }
    if (!integerDigits && !fractionDigits) return false;
    int64_t exponent = 0;
    if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
        rest.remove_prefix(1);
        bool negativeExponent = false;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            negativeExponent = rest.front() == '-';
            rest.remove_prefix(1);
        }
        const std::string_view digits = TakeDigits(rest);
        if (digits.empty()) return false;
        for (const char c : digits) {
            exponent = std::min<int64_t>(exponent * 10 + (c - '0'), NumberParts::kExponentLimit);
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (!rest.empty()) return false;
    if (parts) {
        parts->Negative = negative;
        parts->Exponent = exponent;
    }
    return true;
}

}  // namespace

std::optional<NumberParts> ParseNumericText(std::string_view text, const NumberFormat& format) {
    NumberParts parts;
    if (!ScanNumeric(text, format, &parts)) return std::nullopt;
    return parts;
}

bool IsNumeric(std::string_view text, const NumberFormat& format) { return ScanNumeric(text, format, nullptr); }

}  // namespace base
