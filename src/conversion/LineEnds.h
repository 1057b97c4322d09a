#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/Encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace conversion {

namespace detail {

// Where the CR and LF units of a block are: bit i for unit i. A block has as many units as
// a machine word has bits (32 in 32-bit code), so that its masks are single words.
using BlockMask = uintptr_t;
constexpr size_t kBlockSize = 8 * sizeof(BlockMask);

struct BlockBreaks {
    BlockMask carriageReturns = 0;
    BlockMask lineFeeds = 0;
};

template <class Units>
ZORVEK_INLINE BlockBreaks BreaksIn(const char* block, size_t units) {
    BlockBreaks breaks;
#if defined(__SSE2__)
    // Sixteen units a step where the processor surely has the instructions for it.
    if (units == kBlockSize) {
        const auto mask = [](int bits, size_t step) { return BlockMask{static_cast<uint16_t>(bits)} << (16 * step); };
        if constexpr (Units::kUnit == 1) {
            const __m128i returns = _mm_set1_epi8('\r');
            const __m128i feeds = _mm_set1_epi8('\n');
            for (size_t i = 0; i < kBlockSize / 16; ++i) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
                breaks.carriageReturns |= mask(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, returns)), i);
                breaks.lineFeeds |= mask(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)), i);
            }
        } else {
            // Units compared as loaded (little-endian words), the two halves' results packed
            // into one byte a unit.
            const auto raw = [](uint16_t value) {
                return static_cast<short>(Units::kBigEndian ? static_cast<uint16_t>(value << 8) : value);
            };
            const __m128i returns = _mm_set1_epi16(raw('\r'));
            const __m128i feeds = _mm_set1_epi16(raw('\n'));
            for (size_t i = 0; i < kBlockSize / 16; ++i) {
                const char* at = block + 32 * i;
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
                const auto found = [&](__m128i wanted) {
                    return _mm_movemask_epi8(
                        _mm_packs_epi16(_mm_cmpeq_epi16(low, wanted), _mm_cmpeq_epi16(high, wanted)));
                };
                breaks.carriageReturns |= mask(found(returns), i);
                breaks.lineFeeds |= mask(found(feeds), i);
            }
        }
        return breaks;
    }
#endif
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = Units::At(block + i * Units::kUnit);
        breaks.carriageReturns |= BlockMask{unit == '\r'} << i;
        breaks.lineFeeds |= BlockMask{unit == '\n'} << i;
    }
    return breaks;
}

// Where the units equal to an ASCII value are in a block: bit i for unit i.
template <class Units>
ZORVEK_INLINE BlockMask UnitsIn(const char* block, size_t units, char value) {
    BlockMask found = 0;
#if defined(__SSE2__)
    if (units == kBlockSize) {
        const auto mask = [](int bits, size_t step) { return BlockMask{static_cast<uint16_t>(bits)} << (16 * step); };
        if constexpr (Units::kUnit == 1) {
            const __m128i wanted = _mm_set1_epi8(value);
            for (size_t i = 0; i < kBlockSize / 16; ++i) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
                found |= mask(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)), i);
            }
        } else {
            const auto raw = static_cast<uint16_t>(Units::kBigEndian ? value << 8 : value);
            const __m128i wanted = _mm_set1_epi16(static_cast<short>(raw));
            for (size_t i = 0; i < kBlockSize / 16; ++i) {
                const char* at = block + 32 * i;
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
                found |= mask(
                    _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, wanted), _mm_cmpeq_epi16(high, wanted))), i);
            }
        }
        return found;
    }
#endif
    for (size_t i = 0; i < units; ++i)
        found |= BlockMask{Units::At(block + i * Units::kUnit) == static_cast<uint8_t>(value)} << i;
    return found;
}

// The units of a block starting at block, at most a block's worth before end.
template <class Units>
size_t BlockUnits(const char* block, const char* end) {
    return std::min(kBlockSize, static_cast<size_t>(end - block) / Units::kUnit);
}

// Calls lineFn(begin, end, next) for each line in [from, end) that ends with a break of the
// given kind (CR LF, LF or CR), where [begin, end) is the line and next is where the following
// line begins, after its break. Other CR and LF units are ordinary ones; with CR LF, a CR
// before `from` is no part of the text. Returns where the unfinished rest begins, or nullptr
// when lineFn returned false to stop. The text is read in blocks whose line ends are bits, so
// that a line costs a few instructions, not a search of its own. [from, end) holds whole
// units. With kKind CR LF, LF or CR the loop is made for that break alone; with kKind None
// the break is `runtimeKind`, and one loop serves all three.
template <class Units, LineBreak kKind, class LineFn>
ZORVEK_INLINE const char* ForEachCompleteLine(const LineBreak runtimeKind, const char* from, const char* const end,
                                              LineFn lineFn) {
    constexpr size_t kUnit = Units::kUnit;
    const LineBreak kind = kKind == LineBreak::None ? runtimeKind : kKind;
    const size_t breakBefore = kind == LineBreak::CrLf ? kUnit : 0;  // the units of the break before its last
    const char* lineStart = from;
    // A line ends at its break's last unit; with CR LF only an LF after a CR within the text.
    const char last = kind == LineBreak::Cr ? '\r' : '\n';
    // An LF first is no line's end with CR LF: the CR before it, if any, is not in the text.
    BlockMask firstBlock = kind == LineBreak::CrLf ? ~BlockMask{1} : ~BlockMask{0};
    for (const char* block = from; block != end;) {
        const size_t units = BlockUnits<Units>(block, end);
        BlockMask lineEnds = UnitsIn<Units>(block, units, last) & firstBlock;
        firstBlock = ~BlockMask{0};
        for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
            const char* at = block + std::countr_zero(lineEnds) * kUnit;  // the break's last unit
            if (kind == LineBreak::CrLf && Units::At(at - kUnit) != '\r') continue;
            if (!lineFn(lineStart, at - breakBefore, at + kUnit)) return nullptr;
            lineStart = at + kUnit;
        }
        block += units * kUnit;
    }
    return lineStart;
}

#if defined(__SSE2__) && defined(_WIN32)
// Whether the 64 bytes at `at` hold a unit equal to an ASCII value.
template <class Units>
ZORVEK_INLINE bool AnyUnitIn64(const char* at, char value) {
    const auto blocks = reinterpret_cast<const __m128i*>(at);
    const __m128i wanted = Units::kUnit == 1
                               ? _mm_set1_epi8(value)
                               : _mm_set1_epi16(static_cast<short>(Units::kBigEndian ? value << 8 : value));
    const auto equal = [&](const __m128i block) {
        return Units::kUnit == 1 ? _mm_cmpeq_epi8(block, wanted) : _mm_cmpeq_epi16(block, wanted);
    };
    const __m128i found =
        _mm_or_si128(_mm_or_si128(equal(_mm_loadu_si128(blocks)), equal(_mm_loadu_si128(blocks + 1))),
                     _mm_or_si128(equal(_mm_loadu_si128(blocks + 2)), equal(_mm_loadu_si128(blocks + 3))));
    return _mm_movemask_epi8(found) != 0;
}

// The first unit equal to an ASCII value in [from, end), or nullptr. Such a search runs over
// every piece of an LF-only text, which rarely holds the unit at all. The C library of the
// Windows build searches a byte a step (under Wine): here it is 64 bytes a step.
template <class Units>
const char* FindUnit(const char* from, const char* const end, char value) {
    constexpr size_t kUnit = Units::kUnit;
    const char* at = from;
    while (end - at >= 64 && !AnyUnitIn64<Units>(at, value)) at += 64;
    for (; end - at >= static_cast<ptrdiff_t>(kUnit); at += kUnit) {
        if (Units::At(at) == static_cast<uint32_t>(value)) return at;
    }
    return nullptr;
}
#else
// The first unit equal to an ASCII value in [from, end), or nullptr: the C library's search
// for the byte that holds it, which is many bytes a step, then a look at the whole unit.
template <class Units>
const char* FindUnit(const char* from, const char* const end, char value) {
    constexpr size_t kUnit = Units::kUnit;
    constexpr size_t kLow = Units::kBigEndian ? 1 : 0;  // where the byte is within its unit
    for (const char* at = from + kLow; at < end;) {
        at = static_cast<const char*>(std::memchr(at, value, static_cast<size_t>(end - at)));
        if (at == nullptr) return nullptr;
        const char* unit = at - kLow;
        if ((unit - from) % kUnit == 0 && Units::At(unit) == static_cast<uint32_t>(value)) return unit;
        ++at;
    }
    return nullptr;
}
#endif

// Whether [from, end) holds a break of higher rank than kind, which is LF or CR; crBefore
// says that the unit just before from is a CR. Text that keeps to its break is searched for
// the one unit that would change it (a CR in LF text, an LF in CR text), which in such text
// is rarely there at all.
template <class Units>
bool HasHigherBreak(LineBreak kind, const char* from, const char* const end, bool crBefore) {
    constexpr size_t kUnit = Units::kUnit;
    if (kind == LineBreak::Cr) return FindUnit<Units>(from, end, '\n') != nullptr;
    if (crBefore && Units::At(from) == '\n') return true;
    for (const char* cr = FindUnit<Units>(from, end, '\r'); cr != nullptr;
         cr = FindUnit<Units>(cr + kUnit, end, '\r')) {
        if (cr + kUnit < end && Units::At(cr + kUnit) == '\n') return true;
    }
    return false;
}

// The highest-ranked break in [from, end), where crBefore says that the unit just before
// from is a CR. A CR as the very last unit may still be the first half of a CR LF: it counts
// only once the next unit is known (as crBefore of the next call). Stops at the first CR LF.
template <class Units>
LineBreak HighestBreak(const char* from, const char* const end, bool crBefore) {
    LineBreak highest = LineBreak::None;
    BlockMask returnBefore = crBefore ? 1 : 0;
    for (const char* block = from; block != end;) {
        const size_t units = BlockUnits<Units>(block, end);
        const BlockBreaks breaks = BreaksIn<Units>(block, units);
        if ((breaks.lineFeeds & ((breaks.carriageReturns << 1) | returnBefore)) != 0) return LineBreak::CrLf;
        if (breaks.lineFeeds != 0) highest = LineBreak::Lf;
        // A CR before a non-LF unit is a CR alone.
        const BlockMask loneReturns = (breaks.carriageReturns << 1 | returnBefore) & ~breaks.lineFeeds;
        const BlockMask withinBlock = units == kBlockSize ? ~BlockMask{0} : (BlockMask{1} << units) - 1;
        if ((loneReturns & withinBlock) != 0 && highest == LineBreak::None) highest = LineBreak::Cr;
        returnBefore = (breaks.carriageReturns >> (units - 1)) & 1;
        block += units * Units::kUnit;
        // Past an LF only a CR LF ranks higher: the rest is searched for a CR alone.
        if (highest == LineBreak::Lf) {
            const bool higher = block != end && HasHigherBreak<Units>(LineBreak::Lf, block, end, returnBefore != 0);
            return higher ? LineBreak::CrLf : LineBreak::Lf;
        }
    }
    return highest;
}

}  // namespace detail

}  // namespace conversion
