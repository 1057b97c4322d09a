// The real Zorvek.exe, started the way an editor starts it, on a file whose path is outside
// code page 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

TEST(ZorvekExe, AddsThenDeletesNumbersInAFileWithAUnicodePath) {
    ASSERT_FALSE(BuiltProgramPath().empty()) << "ZORVEK_EXE is not set";
    ScratchFolder folder;
    // A copy of its own, so that no Zorvek.ini left beside the build changes the options.
    const std::wstring program = folder / L"Zorvek.exe";
    ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), program.c_str(), FALSE)) << GetLastError();
    const std::wstring file = folder / L"メモ Ünïcødé.txt";
    // Shift-JIS text: 行番号 (line number), a line that already starts with a number.
    WriteBytes(file, "\x8d\x73\x94\xd4\x8d\x86\r\n2024 was\r\nlast");
    EXPECT_EQ(RunProgram(program, L"\"" + file + L"\" -S"), 0);
    EXPECT_EQ(ReadBytes(file), "00100 \x8d\x73\x94\xd4\x8d\x86\r\n00200 was\r\n00300 last\r\n");
    EXPECT_EQ(RunProgram(program, L"-d \"" + file + L"\""), 0);
    EXPECT_EQ(ReadBytes(file), "\x8d\x73\x94\xd4\x8d\x86\r\nwas\r\nlast\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"Zorvek.exe", L"メモ Ünïcødé.txt"}));
}

}  // namespace
