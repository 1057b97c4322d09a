#include "core/WholeFile_win.h"

#include <new>
#include <stdexcept>
#include <string>

#include "core/FileErrors.h"
#include "core/FileSteps_win.h"
#include "core/mainProc.h"
#include "platform/WinText_win.h"
#include "settings/RunSettings.h"

// Reading a whole file into memory has a file of its own: the run streams, and a program that
// never reads a file whole does not carry this code.
namespace mainProc {

namespace {

[[noreturn]] void Fail(FileAction action, DWORD error) {
    throw RaisedError(FileErrorRecord(action, TargetFile, error));
}

// Sizes a buffer for a whole file; a file beyond memory is reported, not a crash.
std::string BufferFor(uint64_t size) {
    std::string bytes;
    if (size > bytes.max_size()) throw RaisedError(FileTooLargeRecord(TargetFile, size));
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw RaisedError(FileTooLargeRecord(TargetFile, size));
    } catch (const std::length_error&) {
        throw RaisedError(FileTooLargeRecord(TargetFile, size));
    }
    return bytes;
}

}  // namespace

std::string ReadWholeFile() {
    const WholeFileApi& api = FileApi();
    const Deadline deadline(api);
    const std::wstring path = Utf8ToWide(TargetFile);
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return OpenForReading(file, path); });
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    LARGE_INTEGER size = {};
    error = Attempt(deadline, [&] { return api.GetSize(file.Handle(), &size) != FALSE; });
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    std::string bytes = BufferFor(static_cast<uint64_t>(size.QuadPart));
    error = ReadAll(api, file.Handle(), bytes, deadline);
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    return bytes;
}

}  // namespace mainProc
