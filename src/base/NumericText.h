#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace base {

// The user's number format, in the encoding of the text it is applied to (UTF-8 for
// field texts, the ANSI code page for file bytes).
struct NumberFormat {
    std::string DecimalSeparator = ".";
    std::string GroupSeparator = ",";
};

// The pieces of a numeric text: sign, digits (group separators dropped) and exponent.
struct NumberParts {
    bool Negative = false;
    std::string IntegerDigits;   // may be empty (".5") or carry leading zeros
    std::string FractionDigits;  // may be empty
    int64_t Exponent = 0;        // clamped to ±kExponentLimit
    static constexpr int64_t kExponentLimit = 1'000'000;
};

// A text is numeric when, blanks at either end ignored, it reads as one number:
// an optional sign, digits with optional group separators, an optional decimal part
// and an optional exponent. At least one digit is needed before the exponent.
std::optional<NumberParts> ParseNumericText(std::string_view text, const NumberFormat& format);

// The same test as ParseNumericText, without building the parts: no allocation.
bool IsNumeric(std::string_view text, const NumberFormat& format);

}  // namespace base
