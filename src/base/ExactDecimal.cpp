#include "base/ExactDecimal.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace base {

namespace {

// 96-bit unsigned arithmetic on three 32-bit words, low word first: enough for a decimal's
// magnitude, and portable to compilers without a 128-bit integer (32-bit MinGW has none).
using Words = std::array<uint32_t, 3>;

// words = words * factor + addend; false when the result leaves 96 bits.
bool MulAdd(Words& words, uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (auto& word : words) {
        const uint64_t product = uint64_t{word} * factor + carry;
        word = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    return carry == 0;
}

// words = words / divisor; returns the remainder.
uint32_t DivMod(Words& words, uint32_t divisor) {
    uint64_t remainder = 0;
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        const uint64_t dividend = (remainder << 32) | *word;
        *word = static_cast<uint32_t>(dividend / divisor);
        remainder = dividend % divisor;
    }
    return static_cast<uint32_t>(remainder);
}

bool IsZero(const Words& words) { return words[0] == 0 && words[1] == 0 && words[2] == 0; }

std::strong_ordering CompareWords(const Words& a, const Words& b) {
    for (int i = 2; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] <=> b[i];
    }
    return std::strong_ordering::equal;
}

// Compares two magnitudes brought to the larger of their scales. One that leaves 96 bits
// on the way is the larger: the other lies within them.
std::strong_ordering CompareScaled(Words a, int aScale, Words b, int bScale) {
    for (; aScale < bScale; ++aScale) {
        if (!MulAdd(a, 10, 0)) return std::strong_ordering::greater;
    }
    for (; bScale < aScale; ++bScale) {
        if (!MulAdd(b, 10, 0)) return std::strong_ordering::less;
    }
    return CompareWords(a, b);
}

// Halves to even: up when the dropped part is above one half, or exactly one half and the
// kept part is odd.
bool RoundsUp(uint32_t firstDroppedDigit, bool restNonZero, const Words& kept) {
    if (firstDroppedDigit != 5) return firstDroppedDigit > 5;
    return restNonZero || (kept[0] & 1) != 0;
}

// A decimal magnitude has at most 29 digits (2^96 - 1 is 79228162514264337593543950335).
constexpr int64_t kMaxDigits = 29;

}  // namespace

std::optional<ExactDecimal> ExactDecimal::FromParts(const NumberParts& parts) {
    const std::string allDigits = parts.IntegerDigits + parts.FractionDigits;
    const int64_t exponent = parts.Exponent - static_cast<int64_t>(parts.FractionDigits.size());
    const int64_t naturalScale = std::clamp<int64_t>(-exponent, 0, kMaxScale);

    ExactDecimal result;
    const auto first = allDigits.find_first_not_of('0');
    if (first == std::string::npos) {
        result.scale_ = static_cast<int>(naturalScale);
        return result;
    }
    // value = digits * 10^exponent, the digits without leading zeros.
    const std::string_view digits = std::string_view(allDigits).substr(first);
    const auto count = static_cast<int64_t>(digits.size());
    const int64_t integerDigits = count + exponent;
    if (integerDigits > kMaxDigits) return std::nullopt;
    // The digit at a position counted from the first significant one; zeros outside.
    const auto digitAt = [&](int64_t i) -> uint32_t {
        return i >= 0 && i < count ? static_cast<uint32_t>(digits[static_cast<size_t>(i)] - '0') : 0;
    };

    // The largest scale whose rounded magnitude fits; each try rounds from the text's own
    // digits, so nothing is rounded twice.
    for (int64_t scale = std::min(naturalScale, kMaxDigits - integerDigits); scale >= 0; --scale) {
        const int64_t kept = integerDigits + scale;  // at most 29
        Words magnitude{};
        bool fits = true;
        for (int64_t i = 0; i < kept && fits; ++i) {
            fits = MulAdd(magnitude, 10, digitAt(i));
        }
        if (!fits) continue;
        // kept < 0 means only zeros lie between the point and the first dropped digit.
        const uint32_t firstDropped = digitAt(kept);
        const int64_t restStart = std::max<int64_t>(kept + 1, 0);
        const bool restNonZero =
            digits.find_first_not_of('0', static_cast<size_t>(restStart)) != std::string_view::npos;
        if (RoundsUp(firstDropped, restNonZero, magnitude) && !MulAdd(magnitude, 1, 1)) continue;
        result.magnitude_ = magnitude;
        result.scale_ = static_cast<int>(scale);
        result.negative_ = parts.Negative && !IsZero(magnitude);
        return result;
    }
    return std::nullopt;
}

ExactDecimal ExactDecimal::FromInteger(int64_t value) {
    ExactDecimal result;
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    result.magnitude_ = {static_cast<uint32_t>(magnitude), static_cast<uint32_t>(magnitude >> 32), 0};
    result.negative_ = value < 0;
    return result;
}

std::optional<int64_t> ExactDecimal::ScaledRounded(int places) const {
    Words magnitude = magnitude_;
    for (int scale = scale_; scale < places; ++scale) {
        if (!MulAdd(magnitude, 10, 0)) return std::nullopt;
    }
    if (places < scale_) {
        uint32_t firstDropped = 0;
        bool restNonZero = false;
        for (int scale = scale_; scale > places; --scale) {
            restNonZero = restNonZero || firstDropped != 0;
            firstDropped = DivMod(magnitude, 10);
        }
        // Cannot leave 96 bits: at least one digit was divided off.
        if (RoundsUp(firstDropped, restNonZero, magnitude)) MulAdd(magnitude, 1, 1);
    }
    if (magnitude[2] != 0) return std::nullopt;
    const uint64_t value = (uint64_t{magnitude[1]} << 32) | magnitude[0];
    constexpr uint64_t kMaxPositive = std::numeric_limits<int64_t>::max();
    if (value > kMaxPositive + (negative_ ? 1 : 0)) return std::nullopt;
    // Two's complement negation of the magnitude, which covers the most negative value too.
    return negative_ ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

std::strong_ordering operator<=>(const ExactDecimal& a, const ExactDecimal& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto magnitudes = CompareScaled(a.magnitude_, a.scale_, b.magnitude_, b.scale_);
    return a.negative_ ? 0 <=> magnitudes : magnitudes;
}

}  // namespace base
