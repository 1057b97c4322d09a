#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "conversion/ConversionSettings.h"

namespace mainProc {

// Reads a file a piece at a time, converts each piece and writes the new text, the writes on
// a thread of their own while the next piece is read and converted, so that a run takes
// about as long as the slower of the two, not their sum. Memory stays at one piece read and
// two converted.
class ConversionPipeline {
public:
    // Fills the buffer with the next bytes of the file, at most capacity of them; 0 at its end.
    using ReadPiece = std::function<size_t(char* buffer, size_t capacity)>;
    // Writes bytes of the new text at an offset from its start. Runs on the writer thread,
    // one piece after the other in the order of the text, never two at once.
    using WritePiece = std::function<void(uint64_t offset, std::string_view bytes)>;

    ConversionPipeline(ReadPiece read, WritePiece write, size_t pieceBytes = kConversionPieceBytes);

    // The whole new text, ending with CR LF, has been written when this returns Converted.
    // On DigitCountExceeded, or when the conversion, a read or a write throws (the exception
    // comes out here, on the caller's thread), part of it may have been written: whatever
    // it went into must not be kept. No write is in hand once this returns or throws.
    ConversionOutcome Run(const ConversionSettings& settings);

private:
    ReadPiece read_;
    WritePiece write_;
    size_t pieceBytes_;
};

}  // namespace mainProc
