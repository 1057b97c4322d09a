#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "base/NumericText.h"

namespace base {

// A decimal number held the way a decimal type holds it: ±Magnitude / 10^Scale, with a
// 96-bit magnitude and a scale of 0 to 28. Comparisons are by value (1.5 == 1.50).
class ExactDecimal {
   public:
    static constexpr int kMaxScale = 28;

    // The value of a numeric text. Places beyond the 28th, or beyond what 96 bits can hold,
    // are rounded off (halves to even). No value when the magnitude, so rounded, is still
    // above 2^96 - 1 (about 7.9e28).
    static std::optional<ExactDecimal> FromParts(const NumberParts& parts);
    static ExactDecimal FromInteger(int64_t value);

    bool IsNegative() const { return negative_; }  // never true for zero
    int Scale() const { return scale_; }

    // The value times 10^places, rounded to an integer (halves to even); no value outside
    // the int64 range. ScaledRounded(0) is the nearest integer, ScaledRounded(4) counts
    // ten-thousandths.
    std::optional<int64_t> ScaledRounded(int places) const;

    // The magnitude's three 32-bit words, low word first.
    const std::array<uint32_t, 3>& Magnitude() const { return magnitude_; }

    friend std::strong_ordering operator<=>(const ExactDecimal& a, const ExactDecimal& b);
    friend bool operator==(const ExactDecimal& a, const ExactDecimal& b) { return (a <=> b) == 0; }

   private:
    std::array<uint32_t, 3> magnitude_{};  // low word first
    bool negative_ = false;
    int scale_ = 0;
};

}  // namespace base
