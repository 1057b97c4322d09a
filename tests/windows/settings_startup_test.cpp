// Zorvek.exe started the way the editor starts it numbers the file with the options of the
// Zorvek.ini beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/WinText_win.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

// Result of one run of a program: whether it ended by itself within the wait, and its exit code,
// which stays 0 when the program could not be started.
struct ToolRun {
    bool ended = false;
    DWORD exitCode = 0;
};

// Starts exe with the arguments and folder as its working folder, waits up to 30 seconds for it to
// end, and closes both process handles on every path past a successful start.
ToolRun RunTool(const std::string& exe, const std::string& arguments, const std::string& folder) {
    // The program path is quoted so that the blanks in the scratch folder's name don't split it;
    // CreateProcessW may write into the command line, so it gets the string's writable buffer.
    std::wstring commandLine = L"\"" + platform::Utf8ToWide(exe) + L"\" " + platform::Utf8ToWide(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ToolRun run;
    if (!CreateProcessW(platform::Utf8ToWide(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        platform::Utf8ToWide(folder).c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start " << exe;
        return run;
    }
    run.ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    // Still running means it opened its window instead of converting.
    if (!run.ended) TerminateProcess(process.hProcess, 1);
    // Read after any TerminateProcess, so a run that had to be stopped reports the 1 given there.
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace

// The copy of the program sits beside the Zorvek.ini written here, so it is expected to use len=3,
// start=7, pitch=2: the first line gets 7 padded to three digits, 007, then 7+2 gives 009 and 9+2
// gives 011.
TEST(StartupWithSettings, CommandLineRunNumbersWithTheSavedOptions) {
    const std::wstring built = BuiltProgramPath();
    ASSERT_FALSE(built.empty()) << "ZORVEK_EXE names the built Zorvek.exe";
    ScratchFolder folder{kAnsiFolderName};
    const std::string exe = folder.File("Zorvek.exe");
    ASSERT_TRUE(CopyFileW(built.c_str(), platform::Utf8ToWide(exe).c_str(), FALSE));
    WriteFileBytes(folder.File("Zorvek.ini"), "[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n");
    const std::string text = folder.File("text.txt");
    WriteFileBytes(text, "alpha\r\nbeta\r\ngamma\r\n");

    const ToolRun run = RunTool(exe, "\"" + text + "\" -S", folder.Utf8Path());

    ASSERT_TRUE(run.ended) << "Zorvek.exe opened its window instead of numbering the file";
    EXPECT_EQ(ReadFileBytes(text), "007 alpha\r\n009 beta\r\n011 gamma\r\n");
    // The run must leave the options file byte for byte as it was written.
    EXPECT_EQ(ReadFileBytes(folder.File("Zorvek.ini")), "[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n");
}
