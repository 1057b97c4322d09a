#include "files/RewriteRecord.h"

#include <gtest/gtest.h>

namespace {

RewriteRecord Sample() {
    return {4242, 133500000000000000ULL, 5ULL << 30, "C:\\文書\\a=b.txt",
            "C:\\Users\\u\\recovery\\zorvek-4242-0.backup"};
}

TEST(RewriteRecord, ReadsBackWhatWasWritten) { EXPECT_EQ(ParseRewriteRecord(FormatRewriteRecord(Sample())), Sample()); }

// A record its writer did not finish, or a stranger's file, is no record: nothing is undone
// on its word.
TEST(RewriteRecord, AnythingButAWholeRecordIsRefused) {
    const std::string whole = FormatRewriteRecord(Sample());
    std::string noEnd = whole;
    noEnd.resize(whole.rfind("end"));
    std::string afterEnd = whole + "pid=1\r\n";
    std::string badNumber = whole;
    badNumber.replace(badNumber.find("pid=4242"), 8, "pid=42x2");
    std::string emptyTarget = whole;
    emptyTarget.replace(emptyTarget.find("target="), emptyTarget.find("\r\nbackup=") - emptyTarget.find("target="),
                        "target=");
    std::string swapped = whole;
    swapped.replace(swapped.find("pid="), 3, "started");
    for (const std::string& text : {std::string(), whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 2),
                                    noEnd, afterEnd, badNumber, emptyTarget, swapped, std::string("end\r\n")}) {
        EXPECT_FALSE(ParseRewriteRecord(text).has_value()) << text;
    }
}

}  // namespace
