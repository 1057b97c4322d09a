/*
 * Gives one handle the first length bytes of another, copied through the caller's buffer one piece
 * at a time. Each piece gets its own retry deadline, and an optional lease is renewed before each
 * write. The target is then cut to exactly length and flushed. A length of zero copies nothing but
 * still empties the target.
 */
#include "files/PieceCopy_win.h"

#include <algorithm>

#include "conversion/ConversionSettings.h"
#include "files/FileSteps_win.h"

namespace files {

namespace {

DWORD CopyPieces(const WholeFileApi& api, HANDLE from, HANDLE to, uint64_t length, char* piece, BeforeWrite* lease) {
    for (uint64_t done = 0; done < length;) {
        const Deadline deadline(api);
        const auto wanted = static_cast<DWORD>(std::min<uint64_t>(length - done, conversion::kConversionPieceBytes));
        DWORD got = 0;
        DWORD error = ReadAt(api, from, done, piece, wanted, got, deadline);
        if (error != ERROR_SUCCESS) return error;
        // The source is ours or held against writers: shorter than it was means it is damaged.
        if (got == 0) return ERROR_HANDLE_EOF;
        // The lease is renewed only after a successful read, so a renewal always comes just before
        // the write it covers.
        if (lease != nullptr && (error = lease->Renew()) != ERROR_SUCCESS) return error;
        error = WriteAll(api, to, done, {piece, got}, deadline);
        if (error != ERROR_SUCCESS) return error;
        // A read may return fewer bytes than wanted. The next turn then reads on from the new
        // offset.
        done += got;
    }
    return ERROR_SUCCESS;
}

}  // namespace

DWORD CopyWhole(const WholeFileApi& api, HANDLE source, HANDLE target, uint64_t length, char* piece,
                BeforeWrite* lease) {
    DWORD error = CopyPieces(api, source, target, length, piece, lease);
    if (error == ERROR_SUCCESS && lease != nullptr) error = lease->Renew();
    // This cuts off whatever the target held past length, for example old content longer than the
    // new.
    if (error == ERROR_SUCCESS) error = SetLength(api, target, length, Deadline(api));
    if (error == ERROR_SUCCESS) error = Flush(api, target);
    return error;
}

}  // namespace files
