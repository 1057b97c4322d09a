#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// One run that can be taken back: when it ran, the file it left (by identity) and the state
// it left it in, the file's full path by its hash, and the mode. The run is taken back only
// while the file is still in exactly that state. The entry is the name of the file that keeps
// the replaced content: the name is given in one rename, so there is never half an entry, and
// the kept content never outlives its entry nor the entry its content.
struct HistoryEntry {
    uint64_t time = 0;  // FILETIME of the run's end
    uint64_t volume = 0;
    uint64_t fileIndex = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    uint64_t hash = 0;      // ContentHash of the new content
    uint64_t pathHash = 0;  // ContentHash of the full path as UTF-16
    uint64_t mode = 0;      // the run's option letter; 0 while the run goes on
    bool operator==(const HistoryEntry&) const = default;
};

inline constexpr size_t kHistoryNameLength = 8 * 17 - 1;

// Eight numbers of 16 hexadecimal digits, joined by '-', in the characters the caller uses
// for file names.
template <class Char>
std::basic_string<Char> HistoryEntryName(const HistoryEntry& entry) {
    const uint64_t* numbers = &entry.time;
    std::basic_string<Char> name(kHistoryNameLength, Char('-'));
    for (size_t at = 0; at < name.size(); ++at) {
        if (at % 17 != 16) name[at] = Char("0123456789abcdef"[numbers[at / 17] >> (60 - 4 * (at % 17)) & 15]);
    }
    return name;
}

// False for a name that does not start with an entry's name.
template <class Char>
bool ParseHistoryEntryName(const Char* name, HistoryEntry& entry) {
    uint64_t* numbers = &entry.time;
    for (size_t at = 0; at < kHistoryNameLength; ++at) {
        const unsigned c = static_cast<unsigned>(name[at]);
        const unsigned digit = c - '0' <= 9 ? c - '0' : c - 'a' <= 5 ? c - 'a' + 10 : 16;
        if (at % 17 == 16 ? c != '-' : digit > 15) return false;
        if (at % 17 == 0) numbers[at / 17] = 0;
        if (digit <= 15) numbers[at / 17] = numbers[at / 17] << 4 | digit;
    }
    return true;
}

// A 64-bit hash of bytes fed in pieces, the same however they are cut: enough to tell the
// file a run wrote from one edited since. Each of sixteen lanes takes every sixteenth word
// of four bytes in turn, a step that loses nothing (exclusive or, rotate, multiply by an odd
// number), so a change in one word always shows; the lanes do not wait for each other, four
// at a time in one register where SSE2 is there, so that it keeps up with the writer of a
// large file.
class ContentHash {
   public:
    void Add(std::string_view bytes);
    uint64_t Value() const;

   private:
    static constexpr size_t kLanes = 16;
    static constexpr size_t kBlock = 4 * kLanes;
    void Mix(const char* blocks, size_t count);

    uint32_t lanes_[kLanes] = {};
    char pending_[kBlock] = {};
    uint32_t pendingSize_ = 0;
    uint32_t length_ = 0;  // modulo 2^32
};

// The hash of a new file written in pieces at offsets: a write at 0 starts it again (the
// conversion starts over on a file that breaks its lines otherwise); a piece anywhere but
// where the last one ended spoils it.
class WrittenHash {
   public:
    void Written(uint64_t at, std::string_view bytes);
    // The file was cut to length: the hash holds when that is where the writes ended.
    void EndAt(uint64_t length) { spoiled_ = spoiled_ || length != end_; }
    bool Holds() const { return !spoiled_; }
    uint64_t Length() const { return end_; }
    uint64_t Value() const { return hash_.Value(); }

   private:
    ContentHash hash_;
    uint64_t end_ = 0;
    bool spoiled_ = false;  // all zero at the start: a new one is cleared, not copied
};

// What a look through the history finds: the kept bytes of all entries and the oldest of
// them, and how many match, the oldest and the newest of those.
struct HistoryTally {
    uint64_t total = 0;
    HistoryEntry oldestOfAll;
    size_t count = 0;
    HistoryEntry oldest;
    HistoryEntry newest;
    void Add(const HistoryEntry& entry, uint64_t keptSize, bool matches);
};

}  // namespace files
