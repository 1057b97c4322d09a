// ProfileFile against the platform's own profile functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "platform/WinText_win.h"
#include "settings/ProfileFile_win.h"
#include "support/ErrorNumberOf.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

using namespace std::string_literals;

namespace {

class ProfileFileTest : public ::testing::Test {
   protected:
    // A profile file with the given bytes, in a folder of its own.
    settings::ProfileFile FileWith(std::string_view bytes, std::string_view name = "test.ini") {
        settings::ProfileFile file(folder_.File(name));
        WriteFileBytes(file.Path(), bytes);
        return file;
    }

    ScratchFolder folder_{kAnsiFolderName};
};

}  // namespace

TEST_F(ProfileFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
    const settings::ProfileFile file(folder_.File("missing.ini"));
    EXPECT_EQ(file.Value("s", "k"), "");
    EXPECT_FALSE(PathExists(file.Path()));
    EXPECT_EQ(settings::ProfileFile("").Value("s", "k"), "");
}

TEST_F(ProfileFileTest, HiddenOrSystemFileCountsAsMissing) {
    for (const DWORD mark : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const settings::ProfileFile file = FileWith("[s]\r\nk=7\r\n", "marked" + std::to_string(mark) + ".ini");
        SetPathAttributes(file.Path(), mark);
        EXPECT_EQ(file.Value("s", "k"), "") << mark;
        SetPathAttributes(file.Path(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(file.Value("s", "k"), "7") << mark;
    }
}

TEST_F(ProfileFileTest, ReadsTheValueCutToItsLongest) {
    const settings::ProfileFile file =
        FileWith("[s]\r\nempty=\r\nlong=" + std::string(5000, 'x') + "\r\nkanji=行番号\r\n");
    EXPECT_EQ(file.Value("s", "empty"), "");
    EXPECT_EQ(file.Value("s", "absent"), "");
    EXPECT_EQ(file.Value("nosection", "long"), "");
    EXPECT_EQ(file.Value("s", "long"), std::string(4094, 'x'));
}

TEST_F(ProfileFileTest, TextsMeetTheFileInTheAnsiCodePage) {
    // The file holds Shift-JIS: 設定 is 90 DD 92 E8, 行番号 is 8D 73 94 D4 8D 86.
    const settings::ProfileFile file = FileWith("[\x90\xdd\x92\xe8]\r\nkanji=\x8d\x73\x94\xd4\x8d\x86\r\n");
    EXPECT_EQ(file.Value("設定", "kanji"), "行番号");
}

// Turned into the code page, such a path would hold '?' or a look-alike and name no file or
// another one.
TEST_F(ProfileFileTest, PathOutsideTheCodePageReachesTheRightFile) {
    const std::string folder = folder_.File("dü한");
    ASSERT_TRUE(CreateDirectoryW(platform::Utf8ToWide(folder).c_str(), nullptr));
    WriteFileBytes(folder + "\\Zorvek.ini", "[s]\r\nk=7\r\n");
    EXPECT_EQ(settings::ProfileFile(folder + "\\Zorvek.ini").Value("s", "k"), "7");
}
