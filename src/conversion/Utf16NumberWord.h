#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/NumericText.h"
#include "base/Utf16.h"
#include "conversion/Encoding.h"
#include "conversion/NumberWord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace conversion {

namespace detail {

// The same for a line of UTF-16 units. A numeric word holds the same characters as in bytes:
// ASCII digits, signs and exponent letters, and the units of the locale's separators; any
// other unit (full-width digits included, as in bytes) ends the search at once. Only a word
// that may be numeric is made UTF-8 for the one numeric test. format holds the separators in
// UTF-8.
template <class Units>
class Utf16NumberWordStripper {
   public:
    explicit Utf16NumberWordStripper(const base::NumberFormat& format) : format_(format) {
        for (const char c : std::string_view("0123456789+-eE")) inNumbers_[static_cast<unsigned char>(c)] = true;
        const std::u16string decimal = base::Utf16FromUtf8(format.DecimalSeparator);
        for (const char16_t unit : decimal + base::Utf16FromUtf8(format.GroupSeparator)) {
            if (unit < inNumbers_.size()) {
                inNumbers_[unit] = true;
            } else {
                otherUnits_.push_back(unit);
            }
        }
        decimalLead_ = decimal.empty() ? u'0' : decimal.front();
    }

    ZORVEK_INLINE std::string_view Strip(std::string_view line) const {
        if (line.empty() || !MayLead(Units::At(line.data()))) return line;
        return StripWord(line);
    }

    // The same for a line that may be read up to readableEnd: a word of digits before a blank
    // is recognised from sixteen units at once where there are that many (little-endian).
    ZORVEK_INLINE std::string_view Strip(std::string_view line, const char* readableEnd) const {
        if (line.empty() || !MayLead(Units::At(line.data()))) return line;
#if defined(__SSE2__)
        if constexpr (!Units::kBigEndian) {
            if (readableEnd - line.data() >= 32) {
                const size_t kept = NumberedBy16(line);
                if (kept != 0) return line.substr(kept);
            }
        }
#endif
        (void)readableEnd;
        return Strip(line);
    }
    // The same for each line of a loop that numbers them: whether a line may begin with a
    // number is worked out without a branch on its first unit, which in a file where numbered
    // and unnumbered lines mix would be mispredicted often.
    ZORVEK_INLINE std::string_view StripEach(std::string_view line, const char* readableEnd) const {
#if defined(__SSE2__)
        if constexpr (!Units::kBigEndian) {
            if (readableEnd - line.data() >= 32) {
                // The first unit is readable even in an empty line: it is its break.
                const size_t kept = NumberedBy16(line);
                const auto mayLead =
                    static_cast<size_t>(!line.empty()) & static_cast<size_t>(MayLeadBits(Units::At(line.data())));
                if ((mayLead & static_cast<size_t>(kept == 0)) != 0) return Strip(line);
                return line.substr(kept);
            }
        }
#endif
        return Strip(line, readableEnd);
    }

    bool Decided(std::string_view lineStart) const {
        if (lineStart.empty()) return false;
        if (!MayLead(Units::At(lineStart.data()))) return true;
        for (size_t at = 0; at < lineStart.size(); at += kUnit) {
            const uint32_t unit = Units::At(lineStart.data() + at);
            if (unit == ' ' || !InNumbers(unit)) return true;
        }
        return false;
    }

   private:
    static constexpr size_t kUnit = Units::kUnit;

    // A line that may begin with a number, which the loops over lines rarely meet: apart from
    // them, so that the loop compiled for speed stays small enough for the program's size.
    // (In the byte loops the same made numbering a third slower: they keep theirs inline.)
    [[gnu::noinline]] std::string_view StripWord(std::string_view line) const {
        size_t end = 0;
        bool digitsOnly = true;
        for (; end < line.size(); end += kUnit) {
            const uint32_t unit = Units::At(line.data() + end);
            if (unit == ' ') break;
            if (!InNumbers(unit)) return line;
            digitsOnly = digitsOnly && unit >= '0' && unit <= '9';
        }
        if (!digitsOnly && !base::IsNumeric(Utf8Of(line.substr(0, end)), format_)) return line;
        return line.substr(end == line.size() ? end : end + kUnit);
    }

    bool MayLead(uint32_t lead) const {
        return (lead >= '0' && lead <= '9') || lead == '+' || lead == '-' || lead == decimalLead_;
    }
    // The same in bits, not branches.
    bool MayLeadBits(uint32_t lead) const {
        return ((lead - '0' <= 9) | (lead == '+') | (lead == '-') | (lead == decimalLead_)) != 0;
    }

#if defined(__SSE2__)
    // Where the rest of a line begins, in bytes, when it begins with digits and a blank within
    // its first sixteen units, which must be readable; else 0. Units above 0xFF become 0xFF or
    // 0, neither a digit nor a blank.
    ZORVEK_INLINE static size_t NumberedBy16(std::string_view line) {
        const auto at = reinterpret_cast<const __m128i*>(line.data());
        const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
        const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const auto digits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets)));
        const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        const auto first = static_cast<size_t>(std::countr_zero(~digits));  // 16 at most
        // A blank after at least one digit, within the line.
        const size_t numbered = static_cast<size_t>((first - 1) < (line.size() / kUnit - 1)) & (blanks >> first);
        return ((first + 1) * kUnit) & (0 - numbered);
    }
#endif

    bool InNumbers(uint32_t unit) const {
        if (unit < inNumbers_.size()) return inNumbers_[unit];
        for (const char16_t other : otherUnits_) {
            if (other == unit) return true;
        }
        return false;
    }

    // A word of units that are all in numbers: ASCII, or units of the separators.
    static std::string Utf8Of(std::string_view word) {
        std::u16string units;
        for (size_t at = 0; at < word.size(); at += kUnit) units += static_cast<char16_t>(Units::At(word.data() + at));
        return base::Utf8FromUtf16(units);
    }

    const base::NumberFormat& format_;
    uint32_t decimalLead_;
    std::array<bool, 128> inNumbers_ = {};  // ASCII units that a numeric word may hold
    std::vector<char16_t> otherUnits_;      // and the separators' other units
};

template <class Units>
using NumberWordStripperFor = std::conditional_t<Units::kUnit == 1, NumberWordStripper, Utf16NumberWordStripper<Units>>;

}  // namespace detail

}  // namespace conversion
