// The conversion alone, in memory: the file is read whole first, then fed to the conversion
// in the pieces a run reads, each converted into the same reused buffer, which is not
// written anywhere. No file I/O is timed.
//   memory S|D IN DIGITS START STEP [ROUNDS]
// Prints the median and the fastest time of a round in nanoseconds per line of the file.
// Under callgrind, `--toggle-collect='*ConvertInMemory*'` counts the conversion alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "BenchIo.h"
#include "base/ErrorRecord.h"
#include "conversion/ConversionStream.h"
#include "conversion/OutputBuffer.h"

namespace {

// The bytes put out, so that the conversion cannot be left out as unused.
[[gnu::noinline]] size_t ConvertInMemory(std::string_view file, const conversion::ConversionSettings& settings) {
    for (;;) {
        conversion::ConversionStream stream(settings);
        conversion::OutputBuffer output;
        size_t total = 0;
        conversion::ConversionOutcome outcome = conversion::ConversionOutcome::Converted;
        for (size_t at = 0; at < file.size() && outcome == conversion::ConversionOutcome::Converted;
             at += conversion::kConversionPieceBytes) {
            outcome = stream.Convert(file.substr(at, conversion::kConversionPieceBytes), output);
            total += output.Size;
        }
        if (outcome == conversion::ConversionOutcome::StartAgain) continue;
        if (outcome == conversion::ConversionOutcome::Converted) outcome = stream.Finish(output);
        if (outcome != conversion::ConversionOutcome::Converted) throw std::runtime_error("digit count exceeded");
        return total + output.Size;
    }
}

// Lines as the file's line feeds count them: bytes, or UTF-16 LE units behind its mark.
size_t LinesOf(std::string_view file) {
    const bool utf16 = file.starts_with("\xFF\xFE");
    size_t lines = 0;
    for (size_t at = 0; at < file.size(); ++at) {
        if (file[at] == '\n' && (!utf16 || (at % 2 == 0 && at + 1 < file.size() && file[at + 1] == 0))) ++lines;
    }
    return std::max<size_t>(lines, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s S|D IN DIGITS START STEP [ROUNDS]\n", argv[0]);
        return 2;
    }
    conversion::ConversionSettings settings;
    settings.mode =
        std::string_view(argv[1]) == "S" ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove;
    settings.digits = static_cast<int16_t>(std::atoi(argv[3]));
    settings.first = base::FixedPoint::FromWhole(std::atoll(argv[4]));
    settings.step = base::FixedPoint::FromWhole(std::atoll(argv[5]));
    const int rounds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;
    try {
        const bench::FileBytes bytes = bench::ReadWhole(argv[2]);
        const size_t lines = LinesOf(bytes.View());
        std::vector<double> perLine;
        size_t size = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            size = ConvertInMemory(bytes.View(), settings);
            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            perLine.push_back(elapsed.count() / static_cast<double>(lines));
        }
        std::sort(perLine.begin(), perLine.end());
        std::printf("%zu lines, %zu bytes out; ns per line: median %.2f, fastest %.2f\n", lines, size,
                    perLine[perLine.size() / 2], perLine.front());
    } catch (const base::RaisedError& error) {
        std::fprintf(stderr, "error %d: %s\n", error.Record().Number, error.Record().Description.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
