/*
 * Starts a program, waits up to 30 seconds for it, and returns its exit code; a program that
 * overruns is ended.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <windows.h>

long RunProgram(const std::wstring& program, const std::wstring& arguments) {
    // CreateProcessW may write into its command-line buffer, so it gets this mutable string. Only
    // the program path is quoted; the arguments go through as given.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the program: " << GetLastError();
        return -1;
    }
    DWORD exitCode = 0;
    // Any outcome other than a signalled process, whether a timeout or a failed wait, terminates
    // the child and reports -1.
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        exitCode = static_cast<DWORD>(-1);
    }
    // Both handles that a successful CreateProcessW returns are closed before returning.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}
