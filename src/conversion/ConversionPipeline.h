#pragma once
// The conversion layer (conversion/): what happens to a file's bytes, portable and free of
// any file API. How it fails: what the caller must decide on is a returned outcome
// (DigitCountExceeded, StartAgain), since a number too long for the digit count is a normal
// end of a run that leaves the file alone; an error is a RaisedError carrying its record
// (invalid argument, overflow, a UTF-16 file of odd length), or std::bad_alloc when memory
// runs out, and passes through to the layer that reports it. A failed read or write of the
// caller's is the caller's exception, passed on once no read or write of the run is in hand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "conversion/ConversionSettings.h"

namespace conversion {

// Reads a file a piece at a time, converts each piece and writes the new text: the writes on
// a thread of their own, each read on that thread when it is free for it or else on the
// caller's, while the caller's thread converts, so that on two cores a run takes about as
// long as its file work, not the sum of that and the conversion. Memory stays at two pieces
// read and two converted.
class ConversionPipeline {
   public:
    // Fills the buffer with the bytes of the file from offset on, at most capacity of them; 0
    // at its end. Offsets follow each other, except that the file may be read again from 0.
    // Runs on the caller's thread or on the writes' thread, one piece after the other, never
    // two at once, and may read one piece ahead of what the run needs.
    using ReadPiece = std::function<size_t(uint64_t offset, char* buffer, size_t capacity)>;
    // Writes bytes of the new text at an offset from its start. Runs on the writes' thread,
    // one piece after the other, never two at once; after the file is read again, the new
    // text is written again from offset 0.
    using WritePiece = std::function<void(uint64_t offset, std::string_view bytes)>;
    // Cuts what was written to the new text's length, where a text written again came out
    // shorter than the first try. Called on the caller's thread once the writes are done.
    using EndAt = std::function<void(uint64_t length)>;

    ConversionPipeline(ReadPiece read, WritePiece write, EndAt endAt, size_t pieceBytes = kConversionPieceBytes);

    // The whole new text, ending with its line break, has been written when this returns Converted.
    // On DigitCountExceeded, or when the conversion, a read or a write throws (the exception
    // comes out here, on the caller's thread), part of it may have been written: whatever
    // it went into must not be kept. No write is in hand once this returns or throws.
    ConversionOutcome Run(const ConversionSettings& settings);

   private:
    ReadPiece read_;
    WritePiece write_;
    EndAt endAt_;
    size_t pieceBytes_;
};

// The size of the pieces for a file of `fileBytes` bytes: a small file is read whole, in one
// piece, into a room no more than a page bigger than itself. Each page of a room costs a fault
// when it is first used, and under Wine a costly one (see Run); with a full piece's room, a
// run on a file of two lines spent about a seventh of its processor time on them.
size_t PieceBytesFor(uint64_t fileBytes);

}  // namespace conversion
