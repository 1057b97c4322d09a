// The whole conversion of a file as one process, with plain file I/O: read, number or strip,
// write. Separators as on a Japanese system.
//   convert S|D IN OUT [DIGITS START STEP] [--separate]
// The file streams through the conversion a piece at a time, as the program reads it;
// --separate reads it whole and builds the whole new text in a string of its own instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "BenchIo.h"
#include "base/ErrorRecord.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionPipeline.h"
#include "settings/OptionTable.h"

namespace {

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePointer Open(const char* path, const char* mode) {
    FilePointer file(std::fopen(path, mode), &std::fclose);
    if (!file) throw std::runtime_error(std::string("cannot open ") + path);
    return file;
}

void Write(std::FILE* file, std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) throw std::runtime_error("cannot write");
}

// The pipeline Zorvek.exe runs: each converted piece is written on a thread of its own while
// the next is read and converted.
conversion::ConversionOutcome Streamed(const char* in, const char* out,
                                       const conversion::ConversionSettings& settings) {
    const FilePointer source = Open(in, "rb");
    FilePointer target = Open(out, "wb");
    uint64_t readAt = 0;
    const auto read = [&](uint64_t offset, char* buffer, size_t capacity) {
        // Read again from the start only where a file's line breaks disagree.
        if (offset != readAt) std::rewind(source.get());
        const size_t got = std::fread(buffer, 1, capacity, source.get());
        if (got == 0 && std::ferror(source.get())) throw std::runtime_error(std::string("cannot read ") + in);
        readAt = offset + got;
        return got;
    };
    uint64_t writtenAt = 0;
    const auto write = [file = target.get(), &writtenAt](uint64_t at, std::string_view bytes) {
        if (at != writtenAt) std::rewind(file);
        Write(file, bytes);
        writtenAt = at + bytes.size();
    };
    // A text written again shorter than before: the generated files never make one.
    const auto endAt = [](uint64_t) { throw std::runtime_error("a file with mixed line breaks is not measured"); };
    if (conversion::ConversionPipeline(read, write, endAt).Run(settings) != conversion::ConversionOutcome::Converted) {
        return conversion::ConversionOutcome::DigitCountExceeded;
    }
    if (std::fclose(target.release()) != 0) throw std::runtime_error(std::string("cannot write ") + out);
    return conversion::ConversionOutcome::Converted;
}

}  // namespace

int main(int argc, char** argv) {
    bool separate = false;
    if (argc > 1 && std::strcmp(argv[argc - 1], "--separate") == 0) {
        separate = true;
        --argc;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s S|D IN OUT [DIGITS START STEP] [--separate]\n", argv[0]);
        return 2;
    }
    conversion::ConversionSettings settings;
    settings.mode =
        std::string_view(argv[1]) == "S" ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove;
    settings.digits = settings::kDefaultDigits;
    settings.first = settings::kDefaultFirst;
    settings.step = settings::kDefaultStep;
    if (argc > 4) settings.digits = static_cast<int16_t>(std::atoi(argv[4]));
    if (argc > 5) settings.first = base::FixedPoint::FromWhole(std::atoll(argv[5]));
    if (argc > 6) settings.step = base::FixedPoint::FromWhole(std::atoll(argv[6]));
    try {
        conversion::ConversionOutcome outcome;
        if (separate) {
            const bench::FileBytes bytes = bench::ReadWhole(argv[2]);
            std::string text;
            outcome = conversion::BuildConvertedText(bytes.View(), settings, text);
            if (outcome == conversion::ConversionOutcome::Converted) bench::WriteWhole(argv[3], text);
        } else {
            outcome = Streamed(argv[2], argv[3], settings);
        }
        if (outcome != conversion::ConversionOutcome::Converted) {
            std::fprintf(stderr, "digit count exceeded\n");
            return 1;
        }
    } catch (const base::RaisedError& error) {
        std::fprintf(stderr, "error %d: %s\n", error.Record().Number, error.Record().Description.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
