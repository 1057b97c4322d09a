#include "files/HistoryEntry.h"

#include <gtest/gtest.h>

namespace {

using files::ContentHash;
using files::HistoryEntry;
using files::HistoryTally;
using files::WrittenHash;

HistoryEntry Sample() {
    return {133000000000000000u, 0xDEADBEEF,          0x0001000000000042u, 1234,
            133000000000000001u, 0xFFFFFFFFFFFFFFFFu, 0x0123456789ABCDEFu, 'S'};
}

// The entry is the kept file's name: read back whole, in either character type.
TEST(HistoryEntryName, ReadsBackWhatItWrote) {
    const HistoryEntry entry = Sample();
    const std::string name = files::HistoryEntryName<char>(entry);
    EXPECT_EQ(name.size(), files::kHistoryNameLength);
    HistoryEntry read;
    ASSERT_TRUE(files::ParseHistoryEntryName((name + ".kept").c_str(), read));
    EXPECT_EQ(read, entry);
    const std::wstring wide = files::HistoryEntryName<wchar_t>(entry);
    HistoryEntry readWide;
    ASSERT_TRUE(files::ParseHistoryEntryName(wide.c_str(), readWide));
    EXPECT_EQ(readWide, entry);
}

// A name cut short, with a character that is no lower-case hexadecimal digit, or with a
// separator out of place is no entry (other files in the folder, a temp name).
TEST(HistoryEntryName, RefusesOtherNames) {
    const std::string name = files::HistoryEntryName<char>(Sample());
    HistoryEntry read;
    for (size_t length = 0; length < name.size(); ++length) {
        EXPECT_FALSE(files::ParseHistoryEntryName(name.substr(0, length).c_str(), read)) << length;
    }
    for (const size_t at : {size_t{0}, size_t{15}, size_t{16}, name.size() - 1}) {
        for (const char wrong : {'g', 'A', '-', '.', ' '}) {
            std::string changed = name;
            if (changed[at] == wrong) continue;
            changed[at] = wrong;
            EXPECT_FALSE(files::ParseHistoryEntryName(changed.c_str(), read)) << changed;
        }
    }
}

uint64_t HashOfPieces(std::initializer_list<std::string_view> pieces) {
    ContentHash hash;
    for (const std::string_view piece : pieces) hash.Add(piece);
    return hash.Value();
}

// However the bytes are cut (a block is carried across pieces), the hash is the same; one
// byte changed anywhere, two swapped, or one more zero byte, and it is another.
TEST(ContentHash, TheSameForAnyCutIntoPiecesAndOtherForOneByteChanged) {
    constexpr char kText[] = "abc\0defghij\0 three blocks and a bit\r\n";
    const std::string text(kText, sizeof kText - 1);
    const std::string_view all(text);
    const uint64_t whole = HashOfPieces({all});
    for (size_t a = 0; a <= text.size(); ++a) {
        for (size_t b = a; b <= text.size(); ++b) {
            EXPECT_EQ(HashOfPieces({all.substr(0, a), all.substr(a, b - a), all.substr(b)}), whole) << a << " " << b;
        }
    }
    for (size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(HashOfPieces({changed}), whole) << at;
    }
    std::string swapped = text;
    std::swap(swapped[0], swapped[1]);
    EXPECT_NE(HashOfPieces({swapped}), whole);
    EXPECT_NE(HashOfPieces({all, std::string(1, '\0')}), whole);
    EXPECT_NE(HashOfPieces({""}), HashOfPieces({std::string(4, '\0')}));
    EXPECT_NE(HashOfPieces({std::string(16, '\0')}), HashOfPieces({std::string(32, '\0')}));
}

// The history keeps the hash of each run's new content in its entry's name: a hash that
// changed from one build to the next would make -U refuse every file the older build ran on.
TEST(ContentHash, KeepsItsValuesFromBuildToBuild) {
    std::string lines;
    for (int line = 0; line < 100; ++line) lines += std::to_string(100 * line) + " birds\r\n";
    EXPECT_EQ(HashOfPieces({""}), 0x00000000d0e9ec33u);
    EXPECT_EQ(HashOfPieces({"00100 birds\r\n"}), 0xe33b9049a5e6bc28u);
    EXPECT_EQ(HashOfPieces({lines}), 0xd88095308429d2bcu);
}

// The conversion may start over from the file's start and cut the file to a shorter end:
// the hash is of what the file holds then; a gap or an end elsewhere spoils it.
TEST(WrittenHash, HashesWhatTheFileHoldsAtTheEnd) {
    WrittenHash restarted;
    restarted.Written(0, "first try, longer");
    restarted.Written(0, "new ");
    restarted.Written(4, "text");
    restarted.EndAt(8);
    EXPECT_TRUE(restarted.Holds());
    EXPECT_EQ(restarted.Length(), 8u);
    EXPECT_EQ(restarted.Value(), HashOfPieces({"new text"}));

    WrittenHash gap;
    gap.Written(0, "new ");
    gap.Written(5, "text");
    EXPECT_FALSE(gap.Holds());
    WrittenHash cutElsewhere;
    cutElsewhere.Written(0, "new text");
    cutElsewhere.EndAt(4);
    EXPECT_FALSE(cutElsewhere.Holds());
}

HistoryEntry At(uint64_t time) {
    HistoryEntry entry;
    entry.time = time;
    return entry;
}

// The total and the oldest count every entry; the count, the oldest and the newest only those
// of the file asked about, whatever order the folder lists them in.
TEST(HistoryTally, CountsTheFileAndWeighsAll) {
    HistoryTally tally;
    tally.Add(At(5), 10, true);
    tally.Add(At(2), 20, false);
    tally.Add(At(9), 30, true);
    tally.Add(At(3), 40, true);
    EXPECT_EQ(tally.total, 100u);
    EXPECT_EQ(tally.oldestOfAll.time, 2u);
    EXPECT_EQ(tally.count, 3u);
    EXPECT_EQ(tally.oldest.time, 3u);
    EXPECT_EQ(tally.newest.time, 9u);
}

}  // namespace
