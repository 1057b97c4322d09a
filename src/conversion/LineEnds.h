#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mainProc::detail {

// Where the CR and LF bytes of a block are: bit i for byte i. A block has as many bytes as
// a machine word has bits (32 in 32-bit code), so that its masks are single words.
using BlockMask = uintptr_t;
constexpr size_t kBlockSize = 8 * sizeof(BlockMask);

struct BlockBreaks {
    BlockMask carriageReturns = 0;
    BlockMask lineFeeds = 0;
};

inline BlockBreaks BreaksIn(const char* block, size_t size) {
    BlockBreaks breaks;
#if defined(__SSE2__)
    // Sixteen bytes a step where the processor surely has the instructions for it.
    if (size == kBlockSize) {
        const __m128i returns = _mm_set1_epi8('\r');
        const __m128i feeds = _mm_set1_epi8('\n');
        for (size_t i = 0; i < kBlockSize / 16; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            const auto shift = static_cast<unsigned>(16 * i);
            const auto mask = [&](__m128i wanted) {
                return BlockMask{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))} << shift;
            };
            breaks.carriageReturns |= mask(returns);
            breaks.lineFeeds |= mask(feeds);
        }
        return breaks;
    }
#endif
    for (size_t i = 0; i < size; ++i) {
        breaks.carriageReturns |= BlockMask{block[i] == '\r'} << i;
        breaks.lineFeeds |= BlockMask{block[i] == '\n'} << i;
    }
    return breaks;
}

// Calls lineFn(begin, end, next) for each line in [from, end) that ends with CR LF, where
// [begin, end) is the line and next is where the following line begins, after its CR LF.
// Lines are the pieces between CR LF: CR alone and LF alone are ordinary bytes, and a CR
// before `from` is no part of the text. Returns where the unfinished rest begins, or
// nullptr when lineFn returned false to stop. The text is read in blocks whose line ends
// are bits, so that a line costs a few instructions, not a search of its own.
template <class LineFn>
const char* ForEachCompleteLine(const char* from, const char* const end, LineFn lineFn) {
    const char* lineStart = from;
    BlockMask returnBefore = 0;  // the last byte of the previous block was a CR
    for (const char* block = from; block != end;) {
        const size_t size = std::min(kBlockSize, static_cast<size_t>(end - block));
        const BlockBreaks breaks = BreaksIn(block, size);
        BlockMask lineEnds = breaks.lineFeeds & ((breaks.carriageReturns << 1) | returnBefore);
        returnBefore = breaks.carriageReturns >> (kBlockSize - 1);
        for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
            const char* lineFeed = block + std::countr_zero(lineEnds);
            if (!lineFn(lineStart, lineFeed - 1, lineFeed + 1)) return nullptr;
            lineStart = lineFeed + 1;
        }
        block += size;
    }
    return lineStart;
}

}  // namespace mainProc::detail
