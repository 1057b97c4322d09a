#include "files/HistoryEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace files {

namespace {

uint32_t Mixed(uint32_t lane, uint32_t word, uint32_t factor) {
    lane ^= word;
    return (lane << 13 | lane >> 19) * factor;
}

}  // namespace

void ContentHash::Mix(const char* block) {
    constexpr uint32_t kFactors[4] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu};
    for (size_t lane = 0; lane < 4; ++lane) {
        uint32_t word = 0;
        std::memcpy(&word, block + 4 * lane, 4);
        lanes_[lane] = Mixed(lanes_[lane], word, kFactors[lane]);
    }
}

void ContentHash::Add(std::string_view bytes) {
    length_ += static_cast<uint32_t>(bytes.size());
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (pendingSize_ != 0) {
        const size_t taken = std::min<size_t>(kBlock - pendingSize_, static_cast<size_t>(end - at));
        std::memcpy(pending_ + pendingSize_, at, taken);
        at += taken;
        pendingSize_ += static_cast<uint32_t>(taken);
        if (pendingSize_ < kBlock) return;
        Mix(pending_);
        pendingSize_ = 0;
    }
    for (; end - at >= static_cast<ptrdiff_t>(kBlock); at += kBlock) Mix(at);
    std::memcpy(pending_, at, static_cast<size_t>(end - at));
    pendingSize_ = static_cast<uint32_t>(end - at);
}

// The last block padded with zeros; the length tells a text from the same text with zeros
// added.
uint64_t ContentHash::Value() const {
    ContentHash last = *this;
    std::memset(last.pending_ + pendingSize_, 0, kBlock - pendingSize_);
    last.Mix(last.pending_);
    const uint32_t high = Mixed(Mixed(last.lanes_[0], last.lanes_[2], 0x165667B1u), length_, 0xC2B2AE3Du);
    const uint32_t low = Mixed(Mixed(last.lanes_[1], last.lanes_[3], 0x27D4EB2Fu), length_, 0x9E3779B1u);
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
