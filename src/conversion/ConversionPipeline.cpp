#include "conversion/ConversionPipeline.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/BackgroundTask.h"
#include "conversion/ConversionStream.h"
#include "conversion/OutputBuffer.h"

namespace mainProc {

ConversionPipeline::ConversionPipeline(ReadPiece read, WritePiece write, EndAt endAt, size_t pieceBytes)
    : read_(std::move(read)), write_(std::move(write)), endAt_(std::move(endAt)), pieceBytes_(pieceBytes) {}

ConversionOutcome ConversionPipeline::Run(const ConversionSettings& settings) {
    ConversionStream stream(settings);
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceBytes_);
    // Two converted pieces take turns: one is written while the next is converted into the
    // other. A piece is converted into again only after its write has ended, since handing
    // over a write waits for the one before it. The writer is declared after the buffers, so
    // that a write in hand ends before they go, however the run ends.
    OutputBuffer outputs[2];
    size_t current = 0;
    uint64_t writtenAt = 0;
    uint64_t writtenEnd = 0;  // the furthest any write reached
    uint64_t readAt = 0;
    BackgroundTask writer;
    const auto handOver = [&] {
        const std::string_view bytes = outputs[current].View();
        writer.Start([this, at = writtenAt, bytes] { write_(at, bytes); });
        writtenAt += bytes.size();
        writtenEnd = std::max(writtenEnd, writtenAt);
        current ^= 1;
    };
    for (;;) {
        const size_t got = read_(readAt, piece.get(), pieceBytes_);
        if (got == 0) break;
        readAt += got;
        const ConversionOutcome outcome = stream.Convert({piece.get(), got}, outputs[current]);
        if (outcome == ConversionOutcome::DigitCountExceeded) return outcome;
        if (outcome == ConversionOutcome::StartAgain) {
            readAt = 0;
            writtenAt = 0;
            continue;
        }
        handOver();
    }
    if (stream.Finish(outputs[current]) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    handOver();
    writer.Wait();
    if (writtenEnd > writtenAt) endAt_(writtenAt);
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
