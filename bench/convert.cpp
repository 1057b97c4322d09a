// The whole conversion of a file as one process, with plain file I/O: read, number or strip,
// write with the final CR LF. Separators as on a Japanese system.
//   convert S|D IN OUT [NumLen Start Pitch] [--separate]
// The file is converted over its own bytes, read into a string with half its size again as
// capacity for the numbers; --separate builds the new text in a string of its own instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "BenchIo.h"
#include "core/Conversion.h"
#include "core/ErrorRecord.h"

namespace {

std::string ReadWithRoom(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) throw std::runtime_error(std::string("cannot open ") + path);
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    std::string text;
    text.reserve(size + size / 2);
    text.resize(size);
    const size_t read = std::fread(text.data(), 1, size, file);
    std::fclose(file);
    if (read != size) throw std::runtime_error(std::string("short read of ") + path);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    bool separate = false;
    if (argc > 1 && std::strcmp(argv[argc - 1], "--separate") == 0) {
        separate = true;
        --argc;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s S|D IN OUT [NumLen Start Pitch] [--separate]\n", argv[0]);
        return 2;
    }
    mainProc::ConversionSettings settings;
    settings.RunMode = argv[1];
    if (argc > 4) settings.NumLen = static_cast<int16_t>(std::atoi(argv[4]));
    if (argc > 5) settings.NumStart = FixedPoint::FromWhole(std::atoll(argv[5]));
    if (argc > 6) settings.NumPitch = FixedPoint::FromWhole(std::atoll(argv[6]));
    try {
        mainProc::ConversionOutcome outcome;
        std::string text;
        if (separate) {
            const bench::FileBytes bytes = bench::ReadWhole(argv[2]);
            outcome = mainProc::BuildConvertedText(bytes.View(), settings, text);
        } else {
            text = ReadWithRoom(argv[2]);
            outcome = mainProc::ConvertInPlace(text, settings);
        }
        if (outcome != mainProc::ConversionOutcome::Converted) {
            std::fprintf(stderr, "digit count exceeded\n");
            return 1;
        }
        bench::WriteWhole(argv[3], text, "\r\n");
    } catch (const RaisedError& error) {
        std::fprintf(stderr, "error %d: %s\n", error.Record().Number, error.Record().Description.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
