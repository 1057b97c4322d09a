#pragma once
#include <windows.h>

namespace mainProc {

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

    static constexpr DWORD kDefaultRetryBudgetMs = 4000;
    static constexpr DWORD kDefaultRetryPauseMs = 50;
    DWORD RetryBudgetMs = kDefaultRetryBudgetMs;  // per read or write, from its start
    DWORD RetryPauseMs = kDefaultRetryPauseMs;
};

WholeFileApi& FileApi();

}  // namespace mainProc
