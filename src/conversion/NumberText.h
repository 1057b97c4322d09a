#pragma once
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/FixedPoint.h"

namespace conversion {

namespace detail {

// The widest whole number of the fixed-point range has 15 digits; from 10^15 on the digit
// test cannot trigger, so the limit stays in range however many digits are asked for.
constexpr int kDigitsBeyondRange = 15;
constexpr size_t kMaxDigits = 20;  // of any 64-bit magnitude

// A number goes into the line-number text as a whole number, rounded half away from zero.
// A start and increment of 0.5 (the settings file may hold fractions) number the lines
// 1, 1, 2, 2, 3; the digit test looks at the same rounded number, so the text never needs
// more than the digit count.
inline uint64_t RoundedMagnitude(base::FixedPoint number) {
    const int64_t value = number.TenThousandths;
    // Unsigned, so that the most negative value has a magnitude too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint64_t scale = base::FixedPoint::kScale;
    return magnitude / scale + (magnitude % scale >= scale / 2 ? 1 : 0);
}

// The smallest whole number that needs more than `digits` digits, or 0 when none within the
// fixed-point range does.
inline uint64_t DigitLimit(size_t digits) {
    if (digits >= kDigitsBeyondRange) return 0;
    uint64_t limit = 1;
    for (size_t i = 0; i < digits; ++i) limit *= 10;
    return limit;
}

// Puts the line-number text and the blank after it: at least `width` digits, leading zeros,
// no grouping, no decimal part. A negative number keeps its sign before the digits, so that
// a removal still recognises it.
template <class Sink>
void PutNumberText(Sink& sink, base::FixedPoint number, size_t width) {
    char digits[kMaxDigits] = {};
    const uint64_t magnitude = RoundedMagnitude(number);
    const auto count = static_cast<size_t>(std::to_chars(digits, digits + kMaxDigits, magnitude).ptr - digits);
    if (number.TenThousandths < 0 && magnitude != 0) sink.PutShort("-", 1);
    if (count < width) sink.Fill(width - count, '0');
    sink.PutShort(digits, count);
    sink.PutShort(" ", 1);
}

// The rounded current number as sixteen decimal digits, one in each byte of two 64-bit
// words, units in the lowest byte, moved on by adding the step's digits with all their
// carries in one addition: each byte is biased by 246, so that a sum of ten or more
// overflows into the next byte, as a decimal carry does. Numbering millions of lines spends
// its time on the lines, not on their numbers. (Sixteen digits hold every rounded number of
// the fixed-point range.)
class NumberDigits {
   public:
    void MoveTo(uint64_t magnitude) {
        if (magnitude < value_) {
            low_ = high_ = 0;
            value_ = 0;
        }
        const uint64_t step = magnitude - value_;
        if (step != step_) SetStep(step);
        uint64_t low = 0;
        const bool carry = __builtin_add_overflow(low_ + kBias, stepLow_, &low);
        low_ = Unbiased(low);
        high_ = Unbiased(high_ + kBias + stepHigh_ + (carry ? 1 : 0));
        value_ = magnitude;
    }

    // Puts the text of a number that fits its width (at least one digit, as 0 is written "0")
    // and the blank after it. The digits go out as whole words, which may write up to seven
    // bytes past the number: the sink's room has that slack, and what follows overwrites them.
    template <class Sink>
    void Put(Sink& sink, size_t width) const {
        width = std::max<size_t>(width, 1);
        if (width > 2 * kWordDigits) {
            sink.Fill(width - 2 * kWordDigits, '0');
            width = 2 * kWordDigits;
        }
        const uint64_t lowText = Text(low_);
        if (width > kWordDigits) {
            const size_t highWidth = width - kWordDigits;
            sink.PutWord(Text(high_) >> (8 * (kWordDigits - highWidth)), highWidth);
            sink.PutWord(lowText, kWordDigits);
        } else {
            sink.PutWord(lowText >> (8 * (kWordDigits - width)), width);
        }
        sink.PutWord(' ', 1);
    }

   private:
    static constexpr size_t kWordDigits = 8;
    static constexpr uint64_t kByteOnes = ~uint64_t{0} / 0xFF;
    static constexpr uint64_t kBias = kByteOnes * 246;

    // A byte that overflowed holds its digit; one that did not still has its bias.
    static uint64_t Unbiased(uint64_t sum) { return sum - ((sum >> 7) & kByteOnes) * 246; }

    // The digits as text in memory order: the highest digit first.
    static uint64_t Text(uint64_t digits) { return __builtin_bswap64(digits) | kByteOnes * '0'; }

    void SetStep(uint64_t step) {
        step_ = step;
        stepLow_ = stepHigh_ = 0;
        for (size_t i = 0; i < 2 * kWordDigits && step != 0; ++i, step /= 10) {
            uint64_t& word = i < kWordDigits ? stepLow_ : stepHigh_;
            word |= (step % 10) << (8 * (i % kWordDigits));
        }
    }

    static_assert(std::endian::native == std::endian::little, "the digits are stored as little-endian words");
    uint64_t low_ = 0;   // units to the 10^7 digit
    uint64_t high_ = 0;  // the 10^8 to the 10^15 digit
    uint64_t value_ = 0;
    uint64_t step_ = 0;
    uint64_t stepLow_ = 0;
    uint64_t stepHigh_ = 0;
};

// The current number kept as its own text, digits and blank, and moved on in the text: the
// step's digits are added from its lowest one that is not zero, so that with a step such as
// 100 a line changes one digit, and a carry goes further only once in ten lines. The text
// goes out as one block. For whole numbers of 1 to kMaxWidth digits that are not negative,
// whose digit test is then a carry out of the first digit; other numbers take the general
// path (LineNumbers and NumberDigits). kUnit is the size of a unit of the text (UTF-16 LE
// units hold the digit in their first byte).
template <size_t kUnit>
class CountingText {
   public:
    static constexpr size_t kMaxWidth = 14;
    static constexpr size_t kBlockBytes = 16 * kUnit;  // holds the longest text and its blank

    // Whether numbers from start in steps of step, at width digits, are kept as text.
    static bool Suits(base::FixedPoint start, base::FixedPoint step, size_t width) {
        if (width < 1 || width > kMaxWidth) return false;
        const uint64_t limit = DigitLimit(width);
        const auto whole = [limit](base::FixedPoint number) {
            return number.TenThousandths >= 0 && number.TenThousandths % base::FixedPoint::kScale == 0 &&
                   static_cast<uint64_t>(number.TenThousandths / base::FixedPoint::kScale) < limit;
        };
        return whole(start) && whole(step);
    }

    CountingText(base::FixedPoint start, base::FixedPoint step, size_t width) : length_(width + 1) {
        uint64_t number = static_cast<uint64_t>(start.TenThousandths / base::FixedPoint::kScale);
        for (size_t i = width; i-- > 0; number /= 10) Set(i, static_cast<char>('0' + number % 10));
        Set(width, ' ');
        uint64_t rest = static_cast<uint64_t>(step.TenThousandths / base::FixedPoint::kScale);
        lowest_ = static_cast<int>(width) - 1;
        for (; rest != 0 && rest % 10 == 0; rest /= 10) --lowest_;
        for (; rest != 0; rest /= 10) stepDigits_[stepCount_++] = static_cast<uint8_t>(rest % 10);
        // Other steps always take the general addition: past '9' whatever the digit.
        singleDigit_ = stepCount_ == 1 ? stepDigits_[0] : 10;
    }

    bool Exceeded() const { return exceeded_; }
    // The digits and the blank, in a block of kBlockBytes that may be read whole.
    const char* Text() const { return text_; }
    size_t Bytes() const { return length_ * kUnit; }

    ZORVEK_INLINE void Advance() {
        // A step of one digit that is not zero (100, 10, 1000) nine times in ten changes only
        // that digit of the text.
        char* const lowest = text_ + static_cast<size_t>(lowest_) * kUnit;
        const unsigned single = static_cast<unsigned char>(*lowest) + singleDigit_;
        if (single <= '9') {
            *lowest = static_cast<char>(single);
            return;
        }
        Carry();
    }

#if defined(__SSE2__)
    // For a loop that keeps the text in registers: the text as blocks of 16 bytes (two for
    // UTF-16), and what a step adds to each. A step of more digits (or none) adds ten to its
    // lowest digit, which always goes past '9' and so always takes Carry.
    static constexpr size_t kBlocks = kBlockBytes / 16;
    __m128i Block(size_t i) const { return _mm_load_si128(reinterpret_cast<const __m128i*>(text_) + i); }
    void SetBlock(size_t i, __m128i block) { _mm_store_si128(reinterpret_cast<__m128i*>(text_) + i, block); }
    __m128i StepBlock(size_t i) const {
        alignas(16) char step[kBlockBytes] = {};
        step[static_cast<size_t>(lowest_) * kUnit] = static_cast<char>(singleDigit_);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(step) + i);
    }
#endif

    // Adds the step digit by digit, carries included; sets Exceeded when the number outgrows
    // its width.
    [[gnu::noinline]] void Carry() {
        int at = lowest_;
        unsigned carry = 0;
        for (size_t i = 0; i < stepCount_; ++i, --at) {
            const unsigned digit = Digit(at) + stepDigits_[i] + carry;
            carry = digit >= 10 ? 1 : 0;
            Set(at, static_cast<char>('0' + digit - 10 * carry));
        }
        for (; carry != 0; --at) {
            // A carry out of the first digit: the number has outgrown its width.
            if (at < 0) {
                exceeded_ = true;
                return;
            }
            const unsigned digit = Digit(at) + 1;
            carry = digit == 10 ? 1 : 0;
            Set(at, static_cast<char>('0' + digit - 10 * carry));
        }
    }

   private:
    unsigned Digit(int at) const { return static_cast<unsigned>(text_[static_cast<size_t>(at) * kUnit] - '0'); }
    void Set(size_t at, char c) { text_[at * kUnit] = c; }
    void Set(int at, char c) { Set(static_cast<size_t>(at), c); }

    alignas(16) char text_[kBlockBytes] = {};
    size_t length_;
    int lowest_ = 0;               // where the step's lowest digit that is not zero is added
    uint8_t stepDigits_[16] = {};  // the step's digits from that one up
    size_t stepCount_ = 0;
    unsigned singleDigit_ = 10;  // the step's one digit, or 10 when it has more or none
    bool exceeded_ = false;
};

// Carry is rare (a line in ten with a step such as 100) and compiled once, for size, with the
// rest of the conversion (ConversionStream.cpp), not again in each file of line loops.
extern template void CountingText<1>::Carry();
extern template void CountingText<2>::Carry();

}  // namespace detail

}  // namespace conversion
