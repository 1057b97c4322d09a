#include "files/HistoryEntry.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/Text.h"

namespace {

constexpr std::string_view kFirstLine = "zorvek history 1";
// The last line: an entry cut short lacks it.
constexpr std::string_view kLastLine = "end";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kKeys[] = {"volume", "index", "time",   "mode",  "size",
                                      "write",  "hash",  "target", "given", "kept"};

template <class Number>
bool ReadNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadValue(size_t key, std::string_view value, HistoryEntry& entry) {
    switch (key) {
        case 0:
            return ReadNumber(value, entry.volume);
        case 1:
            return ReadNumber(value, entry.fileIndex);
        case 2:
            return ReadNumber(value, entry.time);
        case 3:
            entry.mode = value;
            return !value.empty();
        case 4:
            return ReadNumber(value, entry.size);
        case 5:
            return ReadNumber(value, entry.lastWrite);
        case 6:
            return ReadNumber(value, entry.hash);
        case 7:
            entry.target = value;
            return !value.empty();
        case 8:
            entry.given = value;
            return !value.empty();
        default:
            entry.kept = value;
            return !value.empty();
    }
}

}  // namespace

std::string FormatHistoryEntry(const HistoryEntry& entry) {
    const std::string values[] = {std::to_string(entry.volume),
                                  std::to_string(entry.fileIndex),
                                  std::to_string(entry.time),
                                  entry.mode,
                                  std::to_string(entry.size),
                                  std::to_string(entry.lastWrite),
                                  std::to_string(entry.hash),
                                  entry.target,
                                  entry.given,
                                  entry.kept};
    std::string text = Joined({kFirstLine, kLineBreak});
    for (size_t i = 0; i < std::size(kKeys); ++i) text += Joined({kKeys[i], "=", values[i], kLineBreak});
    return Joined({text, kLastLine, kLineBreak});
}

std::optional<HistoryEntry> ParseHistoryEntry(std::string_view text) {
    HistoryEntry entry;
    // Each key once, in this order; paths never hold a line break.
    size_t next = 0;
    size_t at = 0;
    bool first = true;
    bool ended = false;
    while (at < text.size()) {
        const size_t end = text.find(kLineBreak, at);
        if (end == std::string_view::npos || ended) return std::nullopt;
        const std::string_view line = text.substr(at, end - at);
        at = end + kLineBreak.size();
        if (first) {
            if (line != kFirstLine) return std::nullopt;
            first = false;
            continue;
        }
        if (line == kLastLine) {
            ended = true;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || next == std::size(kKeys) || line.substr(0, equals) != kKeys[next] ||
            !ReadValue(next, line.substr(equals + 1), entry)) {
            return std::nullopt;
        }
        ++next;
    }
    if (!ended || next != std::size(kKeys)) return std::nullopt;
    return entry;
}

void ContentHash::Add(std::string_view bytes) {
    for (const char c : bytes) {
        value_ ^= static_cast<unsigned char>(c);
        value_ *= 0x100000001b3u;
    }
}

std::vector<size_t> HistoryItemsToRemove(const std::vector<HistoryItem>& items, size_t perFile, uint64_t totalCap) {
    std::vector<size_t> newestFirst(items.size());
    for (size_t i = 0; i < items.size(); ++i) newestFirst[i] = i;
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [&](size_t a, size_t b) { return items[a].entry.time > items[b].entry.time; });
    std::map<std::string, size_t> perTarget;
    uint64_t total = 0;
    bool capReached = false;  // everything older goes too: the oldest are removed first
    std::vector<size_t> removed;
    for (const size_t i : newestFirst) {
        const bool fileFull = ++perTarget[items[i].entry.target] > perFile;
        capReached = capReached || (!fileFull && items[i].keptSize > totalCap - total);
        if (fileFull || capReached) {
            removed.push_back(i);
        } else {
            total += items[i].keptSize;
        }
    }
    std::reverse(removed.begin(), removed.end());
    return removed;
}
