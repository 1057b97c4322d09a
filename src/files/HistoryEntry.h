#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One run that can be taken back: which file it changed (by identity, and by the path the
// user gave), when and how, where the content it replaced is kept, and the state it left the
// file in. The run is taken back only while the file is still in exactly that state.
struct HistoryEntry {
    uint32_t volume = 0;
    uint64_t fileIndex = 0;
    uint64_t time = 0;  // FILETIME of the run's end
    std::string mode;   // the run's option letter
    uint64_t size = 0;  // the state the run left
    uint64_t lastWrite = 0;
    uint64_t hash = 0;   // ContentHash of the new content
    std::string target;  // full path, UTF-8
    std::string given;   // the path as the user gave it, for the messages
    std::string kept;    // the replaced content's file
    bool operator==(const HistoryEntry&) const = default;
};

std::string FormatHistoryEntry(const HistoryEntry& entry);
// No value for a text that is not a whole entry (cut short, or another file).
std::optional<HistoryEntry> ParseHistoryEntry(std::string_view text);

// A 64-bit FNV-1a hash of bytes fed in pieces: enough to tell the file a run wrote from one
// edited since, which also changed its last write.
class ContentHash {
   public:
    void Add(std::string_view bytes);
    uint64_t Value() const { return value_; }

   private:
    uint64_t value_ = 0xcbf29ce484222325u;
};

// What a folder of history holds: an entry and the size of its kept content.
struct HistoryItem {
    HistoryEntry entry;
    uint64_t keptSize = 0;
};
// The items to remove, oldest first, so that each file (by its full path) keeps at most
// perFile entries and all together hold at most totalCap bytes.
std::vector<size_t> HistoryItemsToRemove(const std::vector<HistoryItem>& items, size_t perFile, uint64_t totalCap);
