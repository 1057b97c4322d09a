// Stand-in for the write over the file itself until its own module lands: a plain copy of
// the new content over the held file, with no backup and nothing to mend.
#include <memory>

#include "core/FileSteps_win.h"
#include "core/InPlaceStandIn_win.h"
#include "core/RunSettings.h"

namespace mainProc {

namespace {

constexpr size_t kPiece = size_t{1} << 20;

[[noreturn]] void Fail(DWORD error) { throw RaisedError(FileErrorRecord(FileAction::Write, TargetFile, error)); }

}  // namespace

void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring&, const std::wstring& replacement) {
    OpenFile source(api);
    DWORD error = Attempt(Deadline(api), [&] {
        return source.Open(replacement, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    });
    if (error != ERROR_SUCCESS) Fail(error);
    // The file grows to its new length first, so a full disk fails before any old byte goes.
    LARGE_INTEGER newSize = {}, oldSize = {};
    if (!api.GetSize(source.Handle(), &newSize) || !api.GetSize(held, &oldSize)) Fail(LastError());
    if (newSize.QuadPart > oldSize.QuadPart) {
        error = SetLength(api, held, static_cast<uint64_t>(newSize.QuadPart), Deadline(api));
        if (error != ERROR_SUCCESS) Fail(error);
    }
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    uint64_t at = 0;
    for (;;) {
        DWORD got = 0;
        error = Attempt(Deadline(api), [&] {
            OVERLAPPED where = At(at);
            got = 0;
            return api.Read(source.Handle(), piece.get(), static_cast<DWORD>(kPiece), &got, &where) ||
                   GetLastError() == ERROR_HANDLE_EOF;
        });
        if (error != ERROR_SUCCESS) Fail(error);
        if (got == 0) break;
        error = WriteAll(api, held, at, {piece.get(), got}, Deadline(api));
        if (error != ERROR_SUCCESS) Fail(error);
        at += got;
    }
    error = SetLength(api, held, at, Deadline(api));
    if (error == ERROR_SUCCESS) error = Flush(api, held, Deadline(api));
    if (error != ERROR_SUCCESS) Fail(error);
}

std::string MendInterruptedRewrite(const WholeFileApi&, const std::wstring&) { return {}; }

}  // namespace mainProc
