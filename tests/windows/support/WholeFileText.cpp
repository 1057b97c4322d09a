/*
 * Whole-file read and write for the tests, built from the program's own file steps. Read shares
 * one deadline across opening, asking for the size and reading, retrying a failing open or size
 * query until it runs out; Write puts the text and then a line break into the temporary file of a
 * Rewrite and puts it over the target. Every failing step is raised through RaiseFileError with
 * its action and path, and a size that cannot be held in memory is raised as an out-of-memory
 * record.
 */
#include "support/WholeFileText.h"

#include <new>
#include <stdexcept>
#include <string>

#include "base/Text.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/PutInPlace_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"

namespace whole_file {

using namespace files;

namespace {

// The file is larger than memory can hold (or than a 32-bit size can count).
base::ErrorRecord FileTooLargeRecord(std::string_view utf8Path, uint64_t size) {
    // The record carries the out-of-memory number, the program name, and a text that names the
    // path and the size in bytes.
    return {base::kErrOutOfMemory, base::kAppName,
            base::Joined({"ファイル「", utf8Path, "」は大きすぎて（", std::to_string(size),
                          " バイト）、メモリに読み込めません。ファイルは変更されていません。"})};
}

// Sizes a buffer for a whole file; a file beyond memory is reported, not a crash.
std::string BufferFor(std::string_view name, uint64_t size) {
    std::string bytes;
    // A size beyond max_size is refused before resize; otherwise allocation failure and
    // length_error both turn into the same record, so a caller only sees a RaisedError.
    if (size > bytes.max_size()) throw base::RaisedError(FileTooLargeRecord(name, size));
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw base::RaisedError(FileTooLargeRecord(name, size));
    } catch (const std::length_error&) {
        throw base::RaisedError(FileTooLargeRecord(name, size));
    }
    return bytes;
}

}  // namespace

std::string Read(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    // One deadline covers all three steps, so the retry time bounds the whole read, not each step.
    const Deadline deadline(api);
    const std::wstring path = platform::Utf8ToWide(utf8Path);
    files::OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return OpenForReading(file, path); });
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, utf8Path, error);
    LARGE_INTEGER size = {};
    error = Attempt(deadline, [&] { return api.GetSize(file.Handle(), &size) != FALSE; });
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, utf8Path, error);
    // The signed size is taken as unsigned, so a file larger than memory reaches BufferFor's
    // check.
    std::string bytes = BufferFor(utf8Path, static_cast<uint64_t>(size.QuadPart));
    error = ReadAll(api, file.Handle(), bytes, deadline);
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, utf8Path, error);
    return bytes;
}

void Write(const std::string& utf8Path, std::string_view text) {
    const WholeFileApi& api = FileApi();
    Rewrite rewrite(api, utf8Path);
    // Each write gets a fresh deadline; the line break goes at offset text.size(), so "abc" is
    // written at 0 and the break at 3.
    DWORD error = WriteAll(api, rewrite.temp.Handle(), 0, text, Deadline(api));
    if (error == ERROR_SUCCESS) {
        error = WriteAll(api, rewrite.temp.Handle(), text.size(), conversion::kLineBreak, Deadline(api));
    }
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, utf8Path, error);
    // Reached only after both writes succeeded; a failed write raises first, so the target is not
    // replaced by this call.
    PutInPlace(api, rewrite.target, rewrite.temp, rewrite.writeOver);
}

}  // namespace whole_file
