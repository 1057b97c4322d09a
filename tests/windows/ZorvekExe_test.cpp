// The real Zorvek.exe, started the way an editor starts it, on a file whose path is outside
// code page 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/WinText_win.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

// Runs the program with the arguments; its exit code, or -1 when it did not end in time.
long RunZorvek(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << platform::WideToUtf8(commandLine) << ": " << GetLastError();
        return -1;
    }
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        exitCode = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

TEST(ZorvekExe, AddsThenDeletesNumbersInAFileWithAUnicodePath) {
    ASSERT_FALSE(BuiltProgramPath().empty()) << "ZORVEK_EXE is not set";
    ScratchFolder folder;
    // A copy of its own, so that no Zorvek.ini left beside the build changes the options.
    const std::wstring program = folder / L"Zorvek.exe";
    ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), program.c_str(), FALSE)) << GetLastError();
    const std::wstring file = folder / L"メモ Ünïcødé.txt";
    // Shift-JIS text: 行番号 (line number), a line that already starts with a number.
    WriteBytes(file, "\x8d\x73\x94\xd4\x8d\x86\r\n2024 was\r\nlast");
    EXPECT_EQ(RunZorvek(program, L"\"" + file + L"\" -S"), 0);
    EXPECT_EQ(ReadBytes(file), "00100 \x8d\x73\x94\xd4\x8d\x86\r\n00200 was\r\n00300 last\r\n");
    EXPECT_EQ(RunZorvek(program, L"-d \"" + file + L"\""), 0);
    EXPECT_EQ(ReadBytes(file), "\x8d\x73\x94\xd4\x8d\x86\r\nwas\r\nlast\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"Zorvek.exe", L"メモ Ünïcødé.txt"}));
}

}  // namespace
