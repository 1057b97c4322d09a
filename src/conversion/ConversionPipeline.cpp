#include "conversion/ConversionPipeline.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/BackgroundTask.h"
#include "conversion/ConversionStream.h"
#include "conversion/OutputBuffer.h"

namespace conversion {

ConversionPipeline::ConversionPipeline(ReadPiece read, WritePiece write, EndAt endAt, size_t pieceBytes)
    : read_(std::move(read)), write_(std::move(write)), endAt_(std::move(endAt)), pieceBytes_(pieceBytes) {}

ConversionOutcome ConversionPipeline::Run(const ConversionSettings& settings) {
    ConversionStream stream(settings);
    // Two pieces read take turns: the next one is read on a thread of its own while this one
    // is converted, so that the converting thread does nothing but convert. Two converted
    // pieces take turns too: one is written while the next is converted into the other. A
    // buffer is filled again only after its read or write has ended, since handing over a
    // task waits for the one before it. The reader and the writer are declared after the
    // buffers, so that a task in hand ends before they go, however the run ends. The pieces
    // read are zero-filled first: under Wine a read into pages never written maps each one
    // read-only and then copies it, and each copy interrupts the other core to flush its TLB;
    // pages written once are simply there.
    std::unique_ptr<char[]> pieces[2] = {std::make_unique<char[]>(pieceBytes_), std::make_unique<char[]>(pieceBytes_)};
    size_t got[2] = {};
    size_t reading = 0;  // the piece the reader fills
    OutputBuffer outputs[2];
    size_t current = 0;
    uint64_t writtenAt = 0;
    uint64_t writtenEnd = 0;  // the furthest any write reached
    uint64_t readAt = 0;
    base::BackgroundTask writer;
    base::BackgroundTask reader;
    const auto readFrom = [&](uint64_t offset) {
        reader.Start([this, &got, slot = reading, buffer = pieces[reading].get(), offset] {
            got[slot] = read_(offset, buffer, pieceBytes_);
        });
    };
    const auto handOver = [&] {
        const std::string_view bytes = outputs[current].View();
        writer.Start([this, at = writtenAt, bytes] { write_(at, bytes); });
        writtenAt += bytes.size();
        writtenEnd = std::max(writtenEnd, writtenAt);
        current ^= 1;
    };
    readFrom(0);
    for (;;) {
        reader.Wait();
        const size_t piece = reading;
        if (got[piece] == 0) break;
        readAt += got[piece];
        reading ^= 1;
        readFrom(readAt);
        const ConversionOutcome outcome = stream.Convert({pieces[piece].get(), got[piece]}, outputs[current]);
        if (outcome == ConversionOutcome::DigitCountExceeded) return outcome;
        if (outcome == ConversionOutcome::StartAgain) {
            // The piece read ahead is of no use: the file is read again from its start.
            reader.Wait();
            readAt = 0;
            writtenAt = 0;
            readFrom(0);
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

size_t PieceBytesFor(uint64_t fileBytes) {
    constexpr uint64_t kPage = 4096;
    // A page at least: an empty room would be read as the end of any file.
    const uint64_t pages = std::max<uint64_t>((fileBytes + kPage - 1) / kPage, 1);
    return static_cast<size_t>(std::min<uint64_t>(pages * kPage, kConversionPieceBytes));
}

}  // namespace conversion
