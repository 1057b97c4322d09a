#include <new>
#include <stdexcept>
#include <string>

#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"

// Reading a whole file into memory has a file of its own: the run streams, and a program that
// never reads a file whole does not carry this code.
namespace mainProc {

namespace {

[[noreturn]] void Fail(std::string_view name, FileAction action, DWORD error) {
    throw RaisedError(FileErrorRecord(action, name, error));
}

// Sizes a buffer for a whole file; a file beyond memory is reported, not a crash.
std::string BufferFor(std::string_view name, uint64_t size) {
    std::string bytes;
    if (size > bytes.max_size()) throw RaisedError(FileTooLargeRecord(name, size));
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw RaisedError(FileTooLargeRecord(name, size));
    } catch (const std::length_error&) {
        throw RaisedError(FileTooLargeRecord(name, size));
    }
    return bytes;
}

}  // namespace

std::string ReadWholeFileAt(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    const Deadline deadline(api);
    const std::wstring path = Utf8ToWide(utf8Path);
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return OpenForReading(file, path); });
    if (error != ERROR_SUCCESS) Fail(utf8Path, FileAction::Read, error);
    LARGE_INTEGER size = {};
    error = Attempt(deadline, [&] { return api.GetSize(file.Handle(), &size) != FALSE; });
    if (error != ERROR_SUCCESS) Fail(utf8Path, FileAction::Read, error);
    std::string bytes = BufferFor(utf8Path, static_cast<uint64_t>(size.QuadPart));
    error = ReadAll(api, file.Handle(), bytes, deadline);
    if (error != ERROR_SUCCESS) Fail(utf8Path, FileAction::Read, error);
    return bytes;
}

}  // namespace mainProc
