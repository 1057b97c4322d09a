// clsIni against the platform's own profile functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "platform/WinText_win.h"
#include "settings/clsIni_win.h"
#include "support/ErrorNumberOf.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

using namespace std::string_literals;

namespace {

// Each test gets its own scratch folder, created with kAnsiFolderName, and every clsIni built by
// the helpers below names a file inside it.
class ClsIniTest : public ::testing::Test {
   protected:
    // A profile file with the given bytes, in a folder of its own.
    clsIni IniWith(std::string_view bytes, std::string_view name = "test.ini") {
        // FileName is a public field set after default construction; IniWith writes the bytes
        // before returning, so the file exists when the test starts reading.
        clsIni ini;
        ini.FileName = folder_.File(name);
        WriteFileBytes(ini.FileName, bytes);
        return ini;
    }
    // Only names the file and writes nothing, so any test using it begins with no file on disk.
    clsIni IniAt(std::string_view name) {
        clsIni ini;
        ini.FileName = folder_.File(name);
        return ini;
    }

    ScratchFolder folder_{kAnsiFolderName};
};

}  // namespace

// StrSize and SectionSize are the buffer sizes the reads use; FileName starts empty.
TEST_F(ClsIniTest, NewObjectHasTheDefaultSizesAndNoFile) {
    const clsIni ini;
    EXPECT_EQ(ini.StrSize, 4095);
    EXPECT_EQ(ini.SectionSize, 32767);
    EXPECT_EQ(ini.FileName, "");
}

// Every read of an absent file gives an empty result (SectionNames gives nullopt, not an empty
// list), and Flush alone does not create the file; the first Str write creates it with a section
// header and CRLF line ends.
TEST_F(ClsIniTest, MissingFileReadsAsEmptyAndOnlyAWriteCreatesIt) {
    const clsIni ini = IniAt("missing.ini");
    EXPECT_EQ(ini.Str("s", "k"), "");
    EXPECT_EQ(ini.Num("s", "k"), 0);
    EXPECT_EQ(ini.Section("s"), "");
    EXPECT_EQ(ini.SectionNames(), std::nullopt);
    ini.Flush();
    EXPECT_FALSE(PathExists(ini.FileName));

    ini.Str("s", "k", "v");
    EXPECT_EQ(ReadFileBytes(ini.FileName), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ini.Str("s", "k"), "v");
}

// A hidden or system mark makes each read behave as on an absent file; clearing the mark makes the
// same object read "7" again.
TEST_F(ClsIniTest, HiddenOrSystemFileCountsAsMissing) {
    for (const DWORD mark : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const clsIni ini = IniWith("[s]\r\nk=7\r\n", "marked" + std::to_string(mark) + ".ini");
        SetPathAttributes(ini.FileName, mark);
        EXPECT_EQ(ini.Str("s", "k"), "") << mark;
        EXPECT_EQ(ini.Num("s", "k"), 0) << mark;
        EXPECT_EQ(ini.Section("s"), "") << mark;
        EXPECT_EQ(ini.SectionNames(), std::nullopt) << mark;
        SetPathAttributes(ini.FileName, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ini.Str("s", "k"), "7") << mark;
    }
}

// The buffer size counts the closing NUL: 4095 gives 4094 characters, 10 gives 9, and 1 leaves
// room only for the NUL, so the result is empty.
TEST_F(ClsIniTest, StrReadsTheValueCutToTheBuffer) {
    clsIni ini = IniWith("[s]\r\nempty=\r\nlong=" + std::string(5000, 'x') + "\r\nkanji=行番号\r\n");
    EXPECT_EQ(ini.Str("s", "empty"), "");
    EXPECT_EQ(ini.Str("s", "absent"), "");
    EXPECT_EQ(ini.Str("nosection", "long"), "");
    EXPECT_EQ(ini.Str("s", "long"), std::string(4094, 'x'));
    // StrSize is read anew on each call, so changing it between reads takes effect at once.
    ini.StrSize = 10;
    EXPECT_EQ(ini.Str("s", "long"), std::string(9, 'x'));
    ini.StrSize = 1;
    EXPECT_EQ(ini.Str("s", "long"), "");
}

// Section and key names, as well as values, are turned into Shift-JIS before they meet the file;
// 設定 matches the header bytes 90 DD 92 E8.
TEST_F(ClsIniTest, TextsMeetTheFileInTheAnsiCodePage) {
    // The file holds Shift-JIS: 行番号 is 8D 73 94 D4 8D 86.
    const clsIni ini = IniWith("[\x90\xdd\x92\xe8]\r\nkanji=\x8d\x73\x94\xd4\x8d\x86\r\n");
    EXPECT_EQ(ini.Str("設定", "kanji"), "行番号");
    EXPECT_EQ(ini.SectionNames(), std::vector<std::string>{"設定"});
    // The new key and value are appended to the existing section in code-page bytes, after the
    // existing key.
    ini.Str("設定", "名前", "値");
    EXPECT_EQ(ReadFileBytes(ini.FileName),
              "[\x90\xdd\x92\xe8]\r\nkanji=\x8d\x73\x94\xd4\x8d\x86\r\n\x96\xbc\x91\x4f=\x92\x6c\r\n");
}

// Num writes plain decimal text, and the largest int32 value comes back unchanged; an absent key
// reads as 0.
TEST_F(ClsIniTest, NumWritesDecimalTextAndReadsWhatThePlatformReads) {
    const clsIni ini = IniAt("num.ini");
    ini.Num("s", "negative", -12);
    ini.Num("s", "large", 2147483647);
    EXPECT_EQ(ReadFileBytes(ini.FileName), "[s]\r\nnegative=-12\r\nlarge=2147483647\r\n");
    EXPECT_EQ(ini.Num("s", "negative"), -12);
    EXPECT_EQ(ini.Num("s", "large"), 2147483647);
    EXPECT_EQ(ini.Num("s", "absent"), 0);
}

// Entries come back joined by single NULs with no trailing NUL; an empty section and an absent one
// both give "".
TEST_F(ClsIniTest, SectionReadsEntriesSeparatedByOneNul) {
    const clsIni ini = IniWith("[two]\r\na=1\r\nb=2\r\n[empty]\r\n[last]\r\nc=3\r\n");
    EXPECT_EQ(ini.Section("two"), "a=1\0b=2"s);
    EXPECT_EQ(ini.Section("empty"), "");
    EXPECT_EQ(ini.Section("absent"), "");
}

// A Section write replaces the whole section with the NUL-joined entries; a new section is
// appended at the file's end.
TEST_F(ClsIniTest, SectionWriteTakesWhatSectionReadGives) {
    const clsIni ini = IniWith("[one]\r\na=1\r\nb=2\r\n[two]\r\nc=3\r\n");
    ini.Section("two", ini.Section("one"));
    EXPECT_EQ(ini.Section("two"), "a=1\0b=2"s);
    ini.Section("one", "x=9");
    ini.Section("three", "y=8\0z=7"s);
    EXPECT_EQ(ReadFileBytes(ini.FileName), "[one]\r\nx=9\r\n[two]\r\na=1\r\nb=2\r\n[three]\r\ny=8\r\nz=7\r\n");
    ini.Section("one", "");
    EXPECT_EQ(ini.Section("one"), "");
    EXPECT_EQ(ini.Section("three"), "y=8\0z=7"s);
}

TEST_F(ClsIniTest, SectionNamesListsTheSectionsInFileOrder) {
    EXPECT_EQ(IniWith("[b]\r\nk=1\r\n[a]\r\n[c]\r\nk=2\r\n", "three.ini").SectionNames(),
              (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(IniWith("", "empty.ini").SectionNames(), std::vector<std::string>{});
}

// A StrSize of 1 and a SectionSize of 2 are the smallest accepted; anything below raises
// kErrInvalidArgument. Num has no size field and never raises here.
TEST_F(ClsIniTest, SizesBelowTheirLimitsRaiseInvalidArgument) {
    struct Case {
        int32_t strSize;
        int32_t sectionSize;
        int32_t strError;
        int32_t sectionError;
    } cases[] = {
        {1, 2, 0, 0},
        {0, 1, kErrInvalidArgument, kErrInvalidArgument},
        {-1, 0, kErrInvalidArgument, kErrInvalidArgument},
        {INT32_MIN, -5, kErrInvalidArgument, kErrInvalidArgument},
    };
    // Whether the file exists or not: the size is the caller's mistake either way.
    for (const std::string name : {"present.ini", "absent.ini"}) {
        // The same object runs every case, so each case's sizes overwrite the previous ones.
        clsIni ini = name == "present.ini" ? IniWith("[s]\r\nk=1\r\n", name) : IniAt(name);
        for (const auto& c : cases) {
            ini.StrSize = c.strSize;
            ini.SectionSize = c.sectionSize;
            EXPECT_EQ(ErrorNumberOf([&] { ini.Str("s", "k"); }), c.strError) << name << " " << c.strSize;
            EXPECT_EQ(ErrorNumberOf([&] { ini.Section("s"); }), c.sectionError) << name << " " << c.sectionSize;
            EXPECT_EQ(ErrorNumberOf([&] { ini.SectionNames(); }), c.sectionError) << name << " " << c.sectionSize;
            EXPECT_EQ(ErrorNumberOf([&] { ini.Num("s", "k"); }), 0) << name;
        }
    }
}

// A read-only file makes every write and Flush return without raising; the file and its values
// stay as they were.
TEST_F(ClsIniTest, WritesToAReadOnlyFileAreLostWithoutNotice) {
    const std::string bytes = "[s]\r\nk=1\r\n";
    const clsIni ini = IniWith(bytes);
    SetPathAttributes(ini.FileName, FILE_ATTRIBUTE_READONLY);
    ini.Str("s", "k", "2");
    ini.Num("s", "n", 3);
    ini.Section("s", "x=4");
    ini.Flush();
    EXPECT_EQ(ReadFileBytes(ini.FileName), bytes);
    EXPECT_EQ(ini.Str("s", "k"), "1");
}

// Flush after a write keeps the written bytes in the file.
TEST_F(ClsIniTest, FlushLeavesWhatWasWritten) {
    const clsIni ini = IniAt("flush.ini");
    ini.Str("s", "k", "v");
    ini.Flush();
    EXPECT_EQ(ReadFileBytes(ini.FileName), "[s]\r\nk=v\r\n");
}

// Turned into the code page, such a path would hold '?' or a look-alike and name no file or
// another one. The class reaches the right file through the path's short form.
TEST_F(ClsIniTest, PathOutsideTheCodePageReachesTheRightFile) {
    // ü and 한 lie outside Shift-JIS, so the folder is created through the wide API.
    const std::string folder = folder_.File("dü한");
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
    clsIni ini;
    ini.FileName = folder + "\\Zorvek.ini";
    ini.Str("s", "k", "7");
    EXPECT_EQ(ReadFileBytes(ini.FileName), "[s]\r\nk=7\r\n");
    EXPECT_EQ(ini.Str("s", "k"), "7");
}
