#include "conversion/ConversionPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ErrorRecord.h"
#include "conversion/Conversion.h"

using conversion::ConversionPipeline;
using enum conversion::ConversionMode;

namespace {

conversion::ConversionSettings Settings(conversion::ConversionMode mode, int16_t digits = 5) {
    conversion::ConversionSettings settings;
    settings.mode = mode;
    settings.digits = digits;
    settings.first = base::FixedPoint::FromWhole(100);
    settings.step = base::FixedPoint::FromWhole(100);
    return settings;
}

// A file of lines of varying length, some numbered already, so that pieces end anywhere.
std::string SampleFile(size_t lines) {
    std::string file;
    for (size_t i = 0; i < lines; ++i) {
        if (i % 3 == 0) file += std::to_string(i) + " ";
        file += std::string(i % 17, static_cast<char>('a' + i % 26)) + "\x82\xa0\r\n";
    }
    return file;
}

// Hands out a file's bytes a piece at a time, as a file read would.
struct FileReader {
    std::string_view file;
    std::string_view rest = file;
    std::atomic<size_t> reads = 0;
    size_t fromStart = 0;  // reads that began again at 0
    size_t operator()(uint64_t offset, char* buffer, size_t capacity) {
        EXPECT_TRUE(offset == file.size() - rest.size() || offset == 0) << offset;
        if (offset == 0 && rest.size() != file.size()) ++fromStart;
        rest = file.substr(static_cast<size_t>(offset));
        const size_t count = std::min(capacity, rest.size());
        std::copy_n(rest.data(), count, buffer);
        rest.remove_prefix(count);
        ++reads;
        return count;
    }
};

// The new text as the writes put it, at their offsets.
struct FileWriter {
    std::string file;
    size_t writes = 0;
    void Put(uint64_t offset, std::string_view bytes) {
        if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '?');
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
        ++writes;
    }
    void EndAt(uint64_t length) {
        EXPECT_LT(length, file.size()) << "cut only where something is left over";
        file.resize(length);
    }
};

void NoEnd(uint64_t length) { ADD_FAILURE() << "cut to " << length; }

TEST(ConversionPipeline, WritesWhatTheWholeConversionBuildsWhateverThePieceSize) {
    const std::string file = SampleFile(400);
    for (const conversion::ConversionMode mode : {Add, Remove}) {
        std::string whole;
        ASSERT_EQ(conversion::BuildConvertedText(file, Settings(mode), whole),
                  conversion::ConversionOutcome::Converted);
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{1000}, conversion::kConversionPieceBytes}) {
            FileReader reader{file};
            FileWriter writer;
            conversion::ConversionPipeline pipeline(
                std::ref(reader), [&](uint64_t at, std::string_view bytes) { writer.Put(at, bytes); }, NoEnd, piece);
            ASSERT_EQ(pipeline.Run(Settings(mode)), conversion::ConversionOutcome::Converted)
                << (mode == Add ? "add " : "remove ") << piece;
            EXPECT_EQ(writer.file, whole) << (mode == Add ? "add " : "remove ") << piece;
        }
    }
}

// A piece is written while the next is read and converted: the bytes being written must not
// change under the write. Each write waits until the next piece has been read, so that its
// conversion runs while the write still holds the bytes.
TEST(ConversionPipeline, APieceStaysIntactWhileTheNextIsConverted) {
    const std::string file = SampleFile(300);
    std::string whole;
    ASSERT_EQ(conversion::BuildConvertedText(file, Settings(Add), whole), conversion::ConversionOutcome::Converted);
    constexpr size_t kPiece = 97;
    const size_t pieces = (file.size() + kPiece - 1) / kPiece;
    FileReader reader{file};
    std::string written;
    size_t writes = 0;
    const auto write = [&](uint64_t at, std::string_view bytes) {
        EXPECT_EQ(at, written.size());
        const std::string before(bytes);
        ++writes;
        // The read after this piece's; the write of what Finish gives has none after it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (writes <= pieces && reader.reads <= writes && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // room for the conversion
        EXPECT_EQ(bytes, before) << "piece " << writes;
        written += bytes;
    };
    ASSERT_EQ(conversion::ConversionPipeline(std::ref(reader), write, NoEnd, kPiece).Run(Settings(Add)),
              conversion::ConversionOutcome::Converted);
    EXPECT_EQ(written, whole);
}

// The next piece is read while this one is converted, into the other buffer, never the one
// being converted; one read at a time.
TEST(ConversionPipeline, ThePieceReadAheadGoesIntoTheOtherBuffer) {
    const std::string file = SampleFile(300);
    std::string whole;
    ASSERT_EQ(conversion::BuildConvertedText(file, Settings(Add), whole), conversion::ConversionOutcome::Converted);
    FileReader reader{file};
    std::vector<const char*> buffers;
    std::atomic<int> reading = 0;
    FileWriter writer;
    ASSERT_EQ(conversion::ConversionPipeline(
                  [&](uint64_t offset, char* buffer, size_t capacity) {
                      EXPECT_EQ(++reading, 1) << "two reads at once";
                      buffers.push_back(buffer);
                      const size_t got = reader(offset, buffer, capacity);
                      --reading;
                      return got;
                  },
                  [&](uint64_t at, std::string_view bytes) { writer.Put(at, bytes); }, NoEnd, 64)
                  .Run(Settings(Add)),
              conversion::ConversionOutcome::Converted);
    EXPECT_EQ(writer.file, whole);
    ASSERT_GT(buffers.size(), 2u);
    for (size_t i = 1; i < buffers.size(); ++i) EXPECT_NE(buffers[i], buffers[i - 1]) << "read " << i;
}

// On two cores a thread that only read would wait its turn behind the conversion while the
// writes' core stood idle: the next piece is read by whichever thread is free first. While
// the writes are slow, the converting thread reads for itself instead of waiting for them.
TEST(ConversionPipeline, WhileTheWritesAreSlowTheConvertingThreadReads) {
    const std::string file = SampleFile(300);
    std::string whole;
    ASSERT_EQ(conversion::BuildConvertedText(file, Settings(Add), whole), conversion::ConversionOutcome::Converted);
    FileReader reader{file};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<size_t> readsHere = 0;
    FileWriter writer;
    ASSERT_EQ(conversion::ConversionPipeline(
                  [&](uint64_t offset, char* buffer, size_t capacity) {
                      if (std::this_thread::get_id() == caller) ++readsHere;
                      return reader(offset, buffer, capacity);
                  },
                  [&](uint64_t at, std::string_view bytes) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                      writer.Put(at, bytes);
                  },
                  NoEnd, 512)
                  .Run(Settings(Add)),
              conversion::ConversionOutcome::Converted);
    EXPECT_EQ(writer.file, whole);
    // Each write takes far longer than converting a piece: the read asked for while one is
    // in hand is still waiting when the piece before it has been converted.
    EXPECT_GE(readsHere, reader.reads / 2) << "of " << reader.reads << " reads";
}

TEST(ConversionPipeline, AFailingWriteOrReadComesOutOfRunWithNoWriteLeftInHand) {
    const std::string file = SampleFile(200);
    {
        FileReader reader{file};
        std::atomic<int> writes = 0;
        conversion::ConversionPipeline pipeline(
            std::ref(reader),
            [&](uint64_t, std::string_view) {
                if (++writes == 2) throw std::runtime_error("disk full");
            },
            NoEnd, 64);
        EXPECT_THROW(pipeline.Run(Settings(Add)), std::runtime_error);
        EXPECT_EQ(writes, 2) << "no piece is written after a failed one";
    }
    {
        std::atomic<int> reads = 0;
        std::atomic<bool> writing = false;
        conversion::ConversionPipeline pipeline(
            [&](uint64_t, char* buffer, size_t) -> size_t {
                if (++reads == 3) throw std::runtime_error("device gone");
                std::copy_n("line\r\n", 6, buffer);
                return 6;
            },
            [&](uint64_t, std::string_view) {
                writing = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                writing = false;
            },
            NoEnd, 64);
        EXPECT_THROW(pipeline.Run(Settings(Add)), std::runtime_error);
        EXPECT_FALSE(writing) << "the write in hand ended before Run let go";
    }
}

TEST(ConversionPipeline, DigitCountExceededAndConversionErrorsAreItsOutcome) {
    const std::string file = SampleFile(50);
    FileReader reader{file};
    FileWriter writer;
    const auto write = [&](uint64_t at, std::string_view bytes) { writer.Put(at, bytes); };
    // Numbers 100..5000 in steps of 100 need four digits.
    EXPECT_EQ(conversion::ConversionPipeline(std::ref(reader), write, NoEnd, 16).Run(Settings(Add, 3)),
              conversion::ConversionOutcome::DigitCountExceeded);
    FileReader empty{""};
    try {
        conversion::ConversionPipeline(std::ref(empty), write, NoEnd).Run(Settings(Add));
        ADD_FAILURE() << "an empty file has no line to number";
    } catch (const base::RaisedError& error) {
        EXPECT_EQ(error.Record().Number, base::kErrInvalidArgument);
    }
}

// A file whose first pieces end their lines in LF alone and whose later ones hold a CR LF is
// read and written again from the start with CR LF; what the first try wrote beyond the
// second one's end is cut off.
TEST(ConversionPipeline, AFileReadAgainIsWrittenAgainAndCutToItsLength) {
    std::string file;
    for (int i = 0; i < 300; ++i) file += "12 x\n";
    file += "last\r\n";
    std::string whole;
    ASSERT_EQ(conversion::BuildConvertedText(file, Settings(Add), whole), conversion::ConversionOutcome::Converted);
    ASSERT_EQ(whole, "00100 x\n" + file.substr(5));
    for (const size_t piece : {size_t{1}, size_t{64}, size_t{1000}}) {
        FileReader reader{file};
        FileWriter writer;
        bool cut = false;
        conversion::ConversionPipeline pipeline(
            std::ref(reader), [&](uint64_t at, std::string_view bytes) { writer.Put(at, bytes); },
            [&](uint64_t length) {
                cut = true;
                writer.EndAt(length);
            },
            piece);
        ASSERT_EQ(pipeline.Run(Settings(Add)), conversion::ConversionOutcome::Converted) << piece;
        EXPECT_EQ(writer.file, whole) << piece;
        EXPECT_EQ(reader.fromStart, 1u) << piece;
        EXPECT_TRUE(cut) << piece;
    }
}

// A small file is read whole, in one piece, into a room no more than a page bigger than the
// file; a big one goes in the largest pieces.
TEST(ConversionPipeline, PiecesAreNoBiggerThanTheFileNeeds) {
    constexpr uint64_t kMost = conversion::kConversionPieceBytes;
    for (const uint64_t size :
         {uint64_t{0}, uint64_t{14}, uint64_t{4095}, uint64_t{4096}, uint64_t{4097}, uint64_t{300'000}, kMost - 1}) {
        const size_t piece = conversion::PieceBytesFor(size);
        EXPECT_GE(piece, std::max<uint64_t>(size, 1)) << size;
        EXPECT_LE(piece - size, 4096u) << size;
    }
    for (const uint64_t size : {kMost, uint64_t{100'000'000}, uint64_t{5} << 30}) {
        EXPECT_EQ(conversion::PieceBytesFor(size), kMost) << size;
    }
}

}  // namespace
