#include "files/HistoryEntry.h"

#include <cstring>

namespace files {

namespace {

uint32_t Mixed(uint32_t lane, uint32_t word, uint32_t factor) {
    lane ^= word;
    return (lane << 13 | lane >> 19) * factor;
}

}  // namespace

// Four bytes at a time in two lanes: fast enough to go beside the write of a large file.
void ContentHash::Add(std::string_view bytes) {
    length_ += static_cast<uint32_t>(bytes.size());
    for (const char* at = bytes.data(); at != bytes.data() + bytes.size();) {
        if (pending_ == 0 && bytes.data() + bytes.size() - at >= 4) {
            std::memcpy(&word_, at, 4);
            at += 4;
        } else {
            word_ |= uint32_t{static_cast<unsigned char>(*at++)} << 8 * pending_;
            if (++pending_ < 4) continue;
        }
        lanes_[0] = Mixed(lanes_[0], word_, 0x9E3779B1u);
        lanes_[1] = Mixed(lanes_[1], word_, 0x85EBCA77u);
        word_ = pending_ = 0;
    }
}

uint64_t ContentHash::Value() const {
    const uint32_t tail = length_ ^ word_;
    return uint64_t{Mixed(lanes_[0], tail, 0xC2B2AE3Du)} << 32 | Mixed(lanes_[1], tail, 0x27D4EB2Fu);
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
