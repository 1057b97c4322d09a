#include "files/HistoryEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace files {

namespace {

constexpr uint32_t kFactors[4] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu};

uint32_t Mixed(uint32_t lane, uint32_t word, uint32_t factor) {
    lane ^= word;
    return (lane << 13 | lane >> 19) * factor;
}

}  // namespace

void ContentHash::Mix(const char* blocks, size_t count) {
#if defined(__SSE2__)
    // Mixed on four lanes at once: SSE2 multiplies two lanes at a time, so the even and the
    // odd lanes are multiplied apart and the low halves of the products put back together.
    const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFactors));
    const __m128i oddFactors = _mm_srli_epi64(factors, 32);
    __m128i lanes[kLanes / 4];
    for (size_t i = 0; i < kLanes / 4; ++i) lanes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes_) + i);
    for (const char* block = blocks; block != blocks + count * kBlock; block += kBlock) {
        for (size_t i = 0; i < kLanes / 4; ++i) {
            const __m128i x = _mm_xor_si128(lanes[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + i));
            const __m128i rotated = _mm_or_si128(_mm_slli_epi32(x, 13), _mm_srli_epi32(x, 19));
            const __m128i even = _mm_mul_epu32(rotated, factors);
            const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(rotated, 32), oddFactors);
            lanes[i] = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        }
    }
    for (size_t i = 0; i < kLanes / 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes_) + i, lanes[i]);
#else
    for (const char* block = blocks; block != blocks + count * kBlock; block += kBlock) {
        for (size_t lane = 0; lane < kLanes; ++lane) {
            uint32_t word = 0;
            std::memcpy(&word, block + 4 * lane, 4);
            lanes_[lane] = Mixed(lanes_[lane], word, kFactors[lane % 4]);
        }
    }
#endif
}

void ContentHash::Add(std::string_view bytes) {
    if (bytes.empty()) return;  // its data may be null, which no copy may take
    length_ += static_cast<uint32_t>(bytes.size());
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (pendingSize_ != 0) {
        const size_t taken = std::min<size_t>(kBlock - pendingSize_, static_cast<size_t>(end - at));
        std::memcpy(pending_ + pendingSize_, at, taken);
        at += taken;
        pendingSize_ += static_cast<uint32_t>(taken);
        if (pendingSize_ < kBlock) return;
        Mix(pending_, 1);
        pendingSize_ = 0;
    }
    const size_t whole = static_cast<size_t>(end - at) / kBlock;
    Mix(at, whole);
    at += whole * kBlock;
    std::memcpy(pending_, at, static_cast<size_t>(end - at));
    pendingSize_ = static_cast<uint32_t>(end - at);
}

// The last block padded with zeros, then the lanes folded into two words, each step of the
// fold losing nothing of the lane it takes; the length tells a text from the same text with
// zeros added.
uint64_t ContentHash::Value() const {
    ContentHash last = *this;
    std::memset(last.pending_ + pendingSize_, 0, kBlock - pendingSize_);
    last.Mix(last.pending_, 1);
    uint32_t high = length_, low = ~length_;
    for (size_t lane = 0; lane < kLanes / 2; ++lane) {
        high = Mixed(high, last.lanes_[lane], 0x165667B1u);
        low = Mixed(low, last.lanes_[kLanes / 2 + lane], 0x27D4EB2Fu);
    }
    return uint64_t{high} << 32 | low;
}

void WrittenHash::Written(uint64_t at, std::string_view bytes) {
    if (at == 0) *this = {};
    spoiled_ = spoiled_ || at != end_;
    hash_.Add(bytes);
    end_ += bytes.size();
}

void HistoryTally::Add(const HistoryEntry& entry, uint64_t keptSize, bool matches) {
    if (oldestOfAll.time == 0 || entry.time < oldestOfAll.time) oldestOfAll = entry;
    total += keptSize;
    if (!matches) return;
    if (count == 0 || entry.time < oldest.time) oldest = entry;
    if (count == 0 || entry.time > newest.time) newest = entry;
    ++count;
}

}  // namespace files
