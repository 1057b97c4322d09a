#include "files/HistoryEntry.h"

#include <gtest/gtest.h>

namespace {

HistoryEntry Sample() {
    HistoryEntry entry;
    entry.volume = 0xDEADBEEF;
    entry.fileIndex = 0x0001000000000042u;
    entry.time = 133000000000000000u;
    entry.mode = "S";
    entry.size = 1234;
    entry.lastWrite = 133000000000000001u;
    entry.hash = 0xFFFFFFFFFFFFFFFFu;
    entry.target = "C:\\メモ\\a=b.txt";
    entry.given = "メモ\\a=b.txt";
    entry.kept = "C:\\Users\\u\\AppData\\Local\\Zorvek\\history\\zorvek-1.kept";
    return entry;
}

TEST(HistoryEntry, ReadsBackWhatItWrote) {
    const HistoryEntry entry = Sample();
    EXPECT_EQ(ParseHistoryEntry(FormatHistoryEntry(entry)), entry);
}

// An entry cut short by a crash, or any other text, is no entry.
TEST(HistoryEntry, RefusesWhatIsNotAWholeEntry) {
    const std::string text = FormatHistoryEntry(Sample());
    for (size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(ParseHistoryEntry(std::string_view(text).substr(0, length))) << length;
    }
    std::string wrongNumber = text;
    wrongNumber.replace(wrongNumber.find("size=1234"), 9, "size=12x4");
    EXPECT_FALSE(ParseHistoryEntry(wrongNumber));
    EXPECT_FALSE(ParseHistoryEntry(text + "more\r\n"));
}

TEST(ContentHash, TheSameForAnyCutIntoPiecesAndOtherForOneByteChanged) {
    ContentHash whole;
    whole.Add(std::string("abc\0def", 7));
    ContentHash pieces;
    pieces.Add("ab");
    pieces.Add(std::string("c\0d", 3));
    pieces.Add("ef");
    EXPECT_EQ(whole.Value(), pieces.Value());
    ContentHash other;
    other.Add(std::string("abc\0deg", 7));
    EXPECT_NE(whole.Value(), other.Value());
}

HistoryItem Item(std::string target, uint64_t time, uint64_t size) {
    HistoryItem item;
    item.entry.target = std::move(target);
    item.entry.time = time;
    item.keptSize = size;
    return item;
}

// The oldest go first: beyond the entries each file keeps, and once the total is reached,
// everything older than the entry that did not fit.
TEST(HistoryItemsToRemove, RemovesTheOldestBeyondEachFilesCountAndTheTotal) {
    struct Case {
        const char* what;
        std::vector<HistoryItem> items;
        size_t perFile;
        uint64_t cap;
        std::vector<size_t> removed;
    };
    const Case cases[] = {
        {"all fit", {Item("a", 1, 10), Item("b", 2, 10)}, 10, 100, {}},
        {"per file", {Item("a", 3, 1), Item("a", 1, 1), Item("b", 2, 1), Item("a", 2, 1)}, 2, 100, {1}},
        {"cap", {Item("a", 1, 10), Item("b", 3, 60), Item("c", 2, 50)}, 10, 100, {0, 2}},
        {"older small one goes too", {Item("a", 1, 1), Item("b", 2, 200), Item("c", 3, 10)}, 10, 100, {0, 1}},
        {"exactly the cap", {Item("a", 1, 50), Item("b", 2, 50)}, 10, 100, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryItemsToRemove(c.items, c.perFile, c.cap), c.removed) << c.what;
    }
}

}  // namespace
