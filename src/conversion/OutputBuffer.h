#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace conversion {

// The room one converted piece is written into, kept from piece to piece so that a run does
// not allocate for each. Not zero-filled: only what was written is read.
struct OutputBuffer {
    std::unique_ptr<char[]> Bytes;
    size_t Capacity = 0;
    size_t Size = 0;  // bytes written

    std::string_view View() const { return {Bytes.get(), Size}; }
};

namespace detail {

// Short copies a machine word at a time, without a library call per line.
using Word = uintptr_t;

inline Word LoadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline void StoreWord(char* at, Word word) { std::memcpy(at, &word, sizeof word); }

// Writes the converted text forward from a pointer into room the caller has made. Each
// method works on a local copy of the position: bytes written through a char pointer might
// be the position itself, as far as the compiler knows, and it would store it every byte.
class PointerSink {
   public:
    explicit PointerSink(char* begin) : at_(begin) {}
    void Put(const char* bytes, size_t count) {
        if (count >= kLongPiece) {
            std::memcpy(at_, bytes, count);
            at_ += count;
        } else {
            PutShort(bytes, count);
        }
    }
    // Numbers and most lines are short: copied inline, a word at a time. A library call
    // costs more than such a copy on some platforms.
    void PutShort(const char* bytes, size_t count) {
        if (count < sizeof(Word)) {
            char* at = at_;
            for (; count != 0; --count) *at++ = *bytes++;
            at_ = at;
            return;
        }
        char* const at = at_;
        // The last word, read before anything is written, ends the copy: no byte loop.
        const Word last = LoadWord(bytes + count - sizeof(Word));
        for (size_t i = 0; i + sizeof(Word) <= count; i += sizeof(Word)) StoreWord(at + i, LoadWord(bytes + i));
        StoreWord(at + count - sizeof(Word), last);
        at_ = at + count;
    }
    // The lowest `count` bytes of the word, in memory order; writes all eight bytes, which
    // the room's slack allows.
    void PutWord(uint64_t word, size_t count) {
        std::memcpy(at_, &word, sizeof word);
        at_ += count;
    }
    // Bytes of a text that may be read up to readableEnd: a short line is copied as one block
    // of kBlock bytes (64 or 128), whatever its length, since the room's slack takes the excess
    // and what follows overwrites it. Lines come in all lengths: a copy that does not depend
    // on the length has no branch to mispredict.
    template <size_t kBlock = 64>
    void Put(const char* bytes, size_t count, const char* readableEnd) {
        if (static_cast<size_t>(readableEnd - bytes) >= kBlock) {
            PutReadable<kBlock>(bytes, count);
        } else {
            Put(bytes, count);
        }
    }
    // The same for bytes of which a block of kBlock may be read, whatever count is.
    template <size_t kBlock = 64>
    void PutReadable(const char* bytes, size_t count) {
        static_assert(kBlock % 64 == 0 && kBlock <= kSlack);
#if defined(__SSE2__)
        if (count <= kBlock) {
            char* const at = at_;
            for (size_t i = 0; i < kBlock; i += 64) {
                const auto from = reinterpret_cast<const __m128i*>(bytes + i);
                const auto to = reinterpret_cast<__m128i*>(at + i);
                const __m128i first = _mm_loadu_si128(from);
                const __m128i second = _mm_loadu_si128(from + 1);
                const __m128i third = _mm_loadu_si128(from + 2);
                const __m128i fourth = _mm_loadu_si128(from + 3);
                _mm_storeu_si128(to, first);
                _mm_storeu_si128(to + 1, second);
                _mm_storeu_si128(to + 2, third);
                _mm_storeu_si128(to + 3, fourth);
            }
            at_ = at + count;
            return;
        }
#endif
        Put(bytes, count);
    }
    // The first count bytes of a block of `kBlock` bytes (a multiple of 16), written whole.
    template <size_t kBlock>
    void PutBlock(const char* block, size_t count) {
        char* const at = at_;
        std::memcpy(at, block, kBlock);
        at_ = at + count;
    }
    void Fill(size_t count, char c) { at_ = std::fill_n(at_, count, c); }
    char* At() const { return at_; }
    // Room for count bytes that the caller writes itself.
    char* Take(size_t count) { return std::exchange(at_, at_ + count); }

    // Bytes past the end of what was put that Put and the number's words may write.
    static constexpr size_t kSlack = 128;

   private:
    static constexpr size_t kLongPiece = 64;
    char* at_;
};

// The size of a text with a number of the given length before each of its lines. Memory
// runs out rather than the size wrapping round, which in 32-bit code a file of a few hundred
// megabytes of short lines could make it do.
inline size_t SizeWithNumbers(size_t size, size_t lines, size_t numberLength) {
    if (lines > (std::numeric_limits<size_t>::max() - size) / numberLength) throw std::bad_alloc();
    return size + lines * numberLength;
}

inline size_t CheckedSum(size_t a, size_t b) {
    if (a > std::numeric_limits<size_t>::max() - b) throw std::bad_alloc();
    return a + b;
}

// Room for size bytes and the sink's slack, grown with some slack of its own so that pieces
// of varying size do not allocate every time. What the buffer held is not kept.
inline void MakeRoom(OutputBuffer& output, size_t size) {
    size = CheckedSum(size, PointerSink::kSlack);
    output.Size = 0;
    if (size <= output.Capacity) return;
    const size_t capacity = std::max(size, output.Capacity + output.Capacity / 2);
    output.Bytes = std::make_unique_for_overwrite<char[]>(capacity);
    output.Capacity = capacity;
}

}  // namespace detail

}  // namespace conversion
