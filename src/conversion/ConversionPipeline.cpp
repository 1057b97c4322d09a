#include "conversion/ConversionPipeline.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "base/BackgroundTask.h"
#include "conversion/ConversionStream.h"
#include "conversion/OutputBuffer.h"

namespace conversion {

namespace {

// The read of the next piece: asked for by the converting thread, and done by whichever of two
// threads is free for it first, the thread of the writes when it has no write in hand, or
// else the converting thread once its piece is converted. A thread that did nothing but read
// would, on two cores, share a core with the conversion and wait its turn there, while the
// writes' core stood idle between writes; shared, the reads fill the gaps of both. One read
// at a time is asked for, and never two run at once.
class ReadAhead {
   public:
    explicit ReadAhead(const ConversionPipeline::ReadPiece& read) : read_(read) {}

    // Asks for the bytes from offset on, at most capacity of them, into buffer; `files` reads
    // them if it comes to it before they are taken.
    void Ask(base::BackgroundTask& files, uint64_t offset, char* buffer, size_t capacity) {
        offset_ = offset;
        buffer_ = buffer;
        capacity_ = capacity;
        unclaimed_.store(++asked_, std::memory_order_release);
        ticket_ = files.Post([this, number = asked_] {
            if (Claim(number)) Read();
        });
    }

    // How many bytes the read asked for got: read here, unless `files` has begun it.
    size_t Take(base::BackgroundTask& files) {
        if (Claim(asked_)) {
            Read();
        } else {
            files.WaitFor(ticket_);
        }
        return got_;
    }

    // The read asked for is no longer needed: it is not begun, or waited for.
    void Drop(base::BackgroundTask& files) {
        if (!Claim(asked_)) files.WaitFor(ticket_);
    }

   private:
    // Takes the read numbered `number` for the calling thread, if it is still the one asked
    // for and no thread has taken it: a task that comes to a read already taken does nothing.
    bool Claim(uint64_t number) { return unclaimed_.compare_exchange_strong(number, 0, std::memory_order_acquire); }
    void Read() { got_ = read_(offset_, buffer_, capacity_); }

    const ConversionPipeline::ReadPiece& read_;
    // The read asked for: set before it is asked for, and got_ read once it has ended.
    uint64_t offset_ = 0;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t got_ = 0;
    uint64_t asked_ = 0;                   // how many reads have been asked for
    std::atomic<uint64_t> unclaimed_ = 0;  // the number of the one asked for, until it is taken
    base::BackgroundTask::Ticket ticket_ = 0;
};

}  // namespace

ConversionPipeline::ConversionPipeline(ReadPiece read, WritePiece write, EndAt endAt, size_t pieceBytes)
    : read_(std::move(read)), write_(std::move(write)), endAt_(std::move(endAt)), pieceBytes_(pieceBytes) {}

ConversionOutcome ConversionPipeline::Run(const ConversionSettings& settings) {
    ConversionStream stream(settings);
    // Two pieces read take turns: the next one is read while this one is converted (see
    // ReadAhead). Two converted pieces take turns too: one is written, on a thread of the
    // file work, while the next is converted into the other. The pieces read are zero-filled
    // first: under Wine a read into pages never written maps each one read-only and then
    // copies it, and each copy interrupts the other core to flush its TLB; pages written
    // once are simply there.
    std::unique_ptr<char[]> pieces[2] = {std::make_unique<char[]>(pieceBytes_), std::make_unique<char[]>(pieceBytes_)};
    size_t reading = 0;  // the piece the read asked for fills
    OutputBuffer outputs[2];
    base::BackgroundTask::Ticket written[2] = {};  // the last write of each converted piece
    size_t current = 0;
    uint64_t writtenAt = 0;
    uint64_t writtenEnd = 0;  // the furthest any write reached
    uint64_t readAt = 0;
    ReadAhead next(read_);
    // Declared after everything its tasks use, so that a task in hand ends before they go,
    // however the run ends; the tasks not begun are dropped.
    base::BackgroundTask files;
    const auto handOver = [&] {
        const std::string_view bytes = outputs[current].View();
        written[current] = files.Post([this, at = writtenAt, bytes] { write_(at, bytes); });
        writtenAt += bytes.size();
        writtenEnd = std::max(writtenEnd, writtenAt);
        current ^= 1;
    };
    next.Ask(files, 0, pieces[reading].get(), pieceBytes_);
    for (;;) {
        const size_t piece = reading;
        const size_t got = next.Take(files);
        if (got == 0) break;
        readAt += got;
        reading ^= 1;
        next.Ask(files, readAt, pieces[reading].get(), pieceBytes_);
        files.WaitFor(written[current]);  // the room converted into was written out
        const ConversionOutcome outcome = stream.Convert({pieces[piece].get(), got}, outputs[current]);
        if (outcome == ConversionOutcome::DigitCountExceeded) {
            next.Drop(files);
            return outcome;
        }
        if (outcome == ConversionOutcome::StartAgain) {
            // The piece read ahead is of no use: the file is read again from its start.
            next.Drop(files);
            readAt = 0;
            writtenAt = 0;
            next.Ask(files, 0, pieces[reading].get(), pieceBytes_);
            continue;
        }
        handOver();
    }
    files.WaitFor(written[current]);
    if (stream.Finish(outputs[current]) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    handOver();
    files.Wait();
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
