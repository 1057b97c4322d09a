/*
 * Splits a numeric word, written with the caller's separators, into its sign, integer digits,
 * fraction digits and exponent without computing any value. TrimBlanks removes only spaces at both
 * ends. ParseNumericText then reads sign, integer part, fraction and exponent from left to right,
 * and rejects the whole text if anything is left over.
 */
#include "core/NumericText.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ConsumePrefix(std::string_view& rest, std::string_view prefix) {
    // An empty prefix never matches, so an unset separator is never consumed and the integer
    // loop's continue always makes progress.
    if (prefix.empty() || !rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    // For "  12 " first is 2 and last is 3, so the view is "12"; a text of only blanks gives an
    // empty view.
    return text.substr(first, last - first + 1);
}

std::optional<NumberParts> ParseNumericText(std::string_view text, const NumberFormat& format) {
    std::string_view rest = TrimBlanks(text);
    NumberParts parts;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        parts.Negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Integer part: digits, with group separators allowed once a digit has been seen.
    while (!rest.empty()) {
        if (IsDigit(rest.front())) {
            parts.IntegerDigits += rest.front();
            rest.remove_prefix(1);
        } else if (!parts.IntegerDigits.empty() && format.GroupSeparator != format.DecimalSeparator &&
                   ConsumePrefix(rest, format.GroupSeparator)) {
            continue;
        } else {
            break;
        }
    }
    if (ConsumePrefix(rest, format.DecimalSeparator)) {
        while (!rest.empty() && IsDigit(rest.front())) {
            parts.FractionDigits += rest.front();
            rest.remove_prefix(1);
        }
    }
    // A lone sign or separator such as "-" or "." is not a number, but "5." and ".5" are.
    if (parts.IntegerDigits.empty() && parts.FractionDigits.empty()) return std::nullopt;
    if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
        rest.remove_prefix(1);
        bool negativeExponent = false;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            negativeExponent = rest.front() == '-';
            rest.remove_prefix(1);
        }
        if (rest.empty() || !IsDigit(rest.front())) return std::nullopt;
        int64_t exponent = 0;
        while (!rest.empty() && IsDigit(rest.front())) {
            // Clamping at kExponentLimit keeps a very long exponent from overflowing int64.
            exponent = std::min<int64_t>(exponent * 10 + (rest.front() - '0'), NumberParts::kExponentLimit);
            rest.remove_prefix(1);
        }
        parts.Exponent = negativeExponent ? -exponent : exponent;
    }
    // Trailing text such as "12abc" or "1e5x" rejects the whole word.
    if (!rest.empty()) return std::nullopt;
    return parts;
}
