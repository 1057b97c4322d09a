#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/NumericText.h"
#include "conversion/Encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace conversion {

namespace detail {

// Takes a leading numeric word and the blank after it off a line.
class NumberWordStripper {
   public:
    // Without a decimal separator a digit stands in for its first byte: digits pass anyway.
    explicit NumberWordStripper(const base::NumberFormat& format) : format_(format) {
        for (const char c : std::string_view("0123456789+-eE")) inNumbers_[static_cast<unsigned char>(c)] = true;
        for (const char c : format.DecimalSeparator + format.GroupSeparator) {
            inNumbers_[static_cast<unsigned char>(c)] = true;
        }
        const char decimalLead = format.DecimalSeparator.empty() ? '0' : format.DecimalSeparator.front();
        for (const char c : std::string_view("0123456789+-")) mayLead_[static_cast<unsigned char>(c)] = true;
        mayLead_[static_cast<unsigned char>(decimalLead)] = true;
    }

    // The line without its number word, always a view into the line, so that callers can
    // tell where the kept part begins.
    ZORVEK_INLINE std::string_view Strip(std::string_view line) const {
        // Most lines begin with a letter, which no numeric word can: they are passed by
        // without looking for their first blank.
        if (line.empty() || !MayLead(line.front())) return line;
        return StripWord(line);
    }

    // The same for a line that is followed by its break and whose text may be read up to
    // readableEnd, past its end: a word of digits before a blank, which is what a numbered
    // line begins with, is recognised from sixteen bytes at once where there are that many.
    ZORVEK_INLINE std::string_view Strip(std::string_view line, const char* readableEnd) const {
#if defined(__SSE2__)
        if (readableEnd - line.data() >= 16) return StripReadable(line);
#else
        (void)readableEnd;
#endif
        return Strip(line);
    }

    // The same again, without a branch on the line's first byte: for lines that each get a
    // number, where lines that already have one and lines that do not come in any order, and
    // the branch would be mispredicted often.
    ZORVEK_INLINE std::string_view StripEach(std::string_view line, const char* readableEnd) const {
#if defined(__SSE2__)
        if (readableEnd - line.data() >= 16) return StripEachReadable(line);
#endif
        return Strip(line, readableEnd);
    }

#if defined(__SSE2__)
    // Strip and StripEach for a line of which sixteen bytes may be read, whatever its length:
    // for loops that know as much of all their lines at once.
    ZORVEK_INLINE std::string_view StripReadable(std::string_view line) const {
        if (line.empty() || !MayLead(line.front())) return line;
        const size_t kept = NumberedBy16(line.data());
        if (kept != 0) return Rest(line, kept);
        return StripWord(line);
    }
    ZORVEK_INLINE std::string_view StripEachReadable(std::string_view line) const {
        // The first byte is readable even in an empty line: it is its break.
        const size_t kept = NumberedBy16(line.data());
        const auto mayLead = static_cast<size_t>(!line.empty()) & static_cast<size_t>(MayLead(*line.data()));
        if ((mayLead & static_cast<size_t>(kept == 0)) != 0) return StripWord(line);
        return Rest(line, kept);
    }
#endif

   private:
#if defined(__SSE2__)
    // The line from `kept` on, which is within it: no bounds check as substr has.
    ZORVEK_INLINE static std::string_view Rest(std::string_view line, size_t kept) {
        return {line.data() + kept, line.size() - kept};
    }

    // Where the rest of a line begins when it begins with digits and a blank within its
    // first sixteen bytes, which must be readable; else 0. In bits, not branches. The line
    // is followed by its break, a CR or an LF: a run of digits and the blank after it stop
    // there, so they are within the line without measuring it.
    ZORVEK_INLINE static size_t NumberedBy16(const char* line) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
        const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const auto digits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets)));
        const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        // 16 at most: the bits above the sixteenth are never digits. (countr_zero would test
        // for no bit at all.)
        const auto first = static_cast<size_t>(__builtin_ctz(~digits));
        // A blank after at least one digit.
        const size_t numbered = digits & (blanks >> first) & 1;
        return (first + 1) & (0 - numbered);
    }
#endif

    // A line that may begin with a number.
    std::string_view StripWord(std::string_view line) const {
        // CR, LF and the blank are single bytes in every ANSI code page and never the second
        // byte of a double-byte character, so the word and its test work on the raw bytes
        // without decoding them. The word runs to the first blank; a byte that no numeric
        // word holds ends the search at once (a line such as "2024年" goes on with a letter),
        // and a word of digits alone is numeric without the full test.
        size_t end = 0;
        bool digitsOnly = true;
        for (; end < line.size() && line[end] != ' '; ++end) {
            const auto byte = static_cast<unsigned char>(line[end]);
            if (!inNumbers_[byte]) return line;
            digitsOnly = digitsOnly && byte >= '0' && byte <= '9';
        }
        if (!digitsOnly && !base::IsNumeric(line.substr(0, end), format_)) return line;
        return line.substr(end == line.size() ? end : end + 1);
    }

   public:
    // Whether the start of a line already decides what Strip keeps of the whole line: it has
    // a blank, or a byte no numeric word holds, or cannot begin a number at all.
    bool Decided(std::string_view lineStart) const {
        if (lineStart.empty()) return false;
        if (!MayLead(lineStart.front())) return true;
        for (const char c : lineStart) {
            if (c == ' ' || !inNumbers_[static_cast<unsigned char>(c)]) return true;
        }
        return false;
    }

   private:
    bool MayLead(char lead) const { return mayLead_[static_cast<unsigned char>(lead)]; }

    const base::NumberFormat& format_;
    std::array<bool, 256> inNumbers_ = {};  // bytes that a numeric word may hold
    std::array<bool, 256> mayLead_ = {};    // bytes that a numeric word may begin with
};

}  // namespace detail

}  // namespace conversion
