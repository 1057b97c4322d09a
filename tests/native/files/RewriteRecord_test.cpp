/*
 * Checks that a rewrite record reads back unchanged after formatting, and that parsing refuses any
 * text that is not one complete, current record. The round trip covers both stages shown and a
 * target path with non-ASCII characters and an '=' in it, so the format must carry such values
 * apart from its own key separator.
 */
#include "files/RewriteRecord.h"

#include <gtest/gtest.h>

namespace {

// Fills every field with a value unlike its neighbours; the old length of 5 << 30 needs more than
// 32 bits, so a field cut to 32 bits would fail the round trip.
files::RewriteRecord Sample() {
    files::RewriteRecord record;
    record.processId = 4242;
    record.processStart = 133500000000000000ULL;
    record.volume = 0xDEADBEEF;
    record.fileIndex = 0x0001000200030004ULL;
    record.stage = files::RewriteRecord::Stage::WritingOver;
    record.oldLength = 5ULL << 30;
    record.newLength = 11;
    record.writesUntil = 133500000123456789ULL;
    record.target = "C:\\文書\\a=b.txt";
    record.backup = "C:\\Users\\u\\recovery\\zorvek-4242-0.backup";
    return record;
}

TEST(RewriteRecord, ReadsBackWhatWasWritten) {
    EXPECT_EQ(files::ParseRewriteRecord(files::FormatRewriteRecord(Sample())), Sample());
    files::RewriteRecord aside = Sample();
    aside.stage = files::RewriteRecord::Stage::CopyingAside;
    EXPECT_EQ(files::ParseRewriteRecord(files::FormatRewriteRecord(aside)), aside);
}

// A record its writer did not finish, one of an older version, or a stranger's file, is no
// record: nothing is undone on its word.
TEST(RewriteRecord, AnythingButAWholeRecordIsRefused) {
    const std::string whole = files::FormatRewriteRecord(Sample());
    // Copies the whole record with the first occurrence of from replaced by to; each call relies
    // on from being present in the text.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string noEnd = whole;
    // Cuts the text just before its last "end", leaving a record whose closing marker is missing.
    noEnd.resize(whole.rfind("end"));
    const std::string cases[] = {
        std::string(),
        whole.substr(0, whole.size() / 2),
        whole.substr(0, whole.size() - 2),
        noEnd,
        whole + "pid=1\r\n",
        replaced("pid=4242", "pid=42x2"),
        replaced("stage=over", "stage=done"),
        replaced("index=", "volume="),
        replaced("target=C:\\文書\\a=b.txt", "target="),
        replaced("zorvek rewrite 2", "zorvek rewrite 1"),
        std::string("end\r\n"),
    };
    for (const std::string& text : cases) EXPECT_FALSE(files::ParseRewriteRecord(text).has_value()) << text;
}

}  // namespace
