#pragma once
// The target file on disk: reading it, converting it through the pipeline and putting the
// new content in its place so that the old or the new content is under its name, never a
// mix. How this layer fails: inside it, a step returns its Windows error (0 for success)
// and the step above decides; what leaves it is a RaisedError whose record names the file
// by the path the caller passed. Nothing here reads the settings: the run hands over what it
// needs as values.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/ConversionSettings.h"

namespace files {

// The file primitives under reading and rewriting the target, and how long a failing step
// is retried. Tests replace entries to inject failures (a full disk, a write that breaks
// off, a folder that refuses new files, a run that dies at a given step); the program never
// changes them.
struct WholeFileApi {
    decltype(&::CreateFileW) CreateFile = ::CreateFileW;
    decltype(&::GetFileSizeEx) GetSize = ::GetFileSizeEx;
    decltype(&::ReadFile) Read = ::ReadFile;
    decltype(&::WriteFile) Write = ::WriteFile;
    decltype(&::SetFilePointerEx) Seek = ::SetFilePointerEx;
    decltype(&::SetEndOfFile) SetEnd = ::SetEndOfFile;
    decltype(&::FlushFileBuffers) Flush = ::FlushFileBuffers;
    decltype(&::CloseHandle) Close = ::CloseHandle;
    decltype(&::MoveFileExW) Move = ::MoveFileExW;
    decltype(&::DeleteFileW) Delete = ::DeleteFileW;
    decltype(&::GetFileAttributesW) GetAttributes = ::GetFileAttributesW;
    decltype(&::SetFileAttributesW) SetAttributes = ::SetFileAttributesW;
    // The clock of the retry deadline and the pause between tries: tests run a deadline of
    // seconds without waiting for it.
    decltype(&::GetTickCount64) Clock = ::GetTickCount64;
    decltype(&::Sleep) Pause = ::Sleep;

    static constexpr DWORD kDefaultRetryBudgetMs = 4000;
    static constexpr DWORD kDefaultRetryPauseMs = 50;
    DWORD RetryBudgetMs = kDefaultRetryBudgetMs;  // per read or write, from its start
    DWORD RetryPauseMs = kDefaultRetryPauseMs;
};

WholeFileApi& FileApi();

// What a mend did: a Japanese text for the user saying so (empty when nothing was to mend),
// and whether it put the old content back (else it left someone's newer text as it was).
struct MendOutcome {
    std::string told;
    bool putBack = false;
};

// Mends what an interrupted run left on the file (MendInterruptedRewrite). Called before the
// file is opened for a run.
MendOutcome MendFile(const std::string& utf8Path);
// Streams the file through the conversion into a new file that then takes its place (or is
// copied over it where the file must keep its identity), so that a run holds only a piece
// of the file in memory. The file is held from the first read to the last write: others may
// read it meanwhile, nobody else may write it. A link is followed: the file it names is
// converted and the link stays. On DigitCountExceeded or an error the file is unchanged.
// With keepHistory, what the new content replaced is kept for -U (the history folder): the
// program passes the options' choice; tests and benchmarks keep none unless they say so.
conversion::ConversionOutcome ConvertFile(const std::string& utf8Path, const conversion::ConversionSettings& settings,
                                          bool keepHistory = false);

}  // namespace files
