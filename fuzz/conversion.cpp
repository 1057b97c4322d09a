// The conversion of a whole text, adding and removing numbers, on arbitrary bytes:
//  - the whole text at once and streamed in pieces of any size, the same outcome;
//  - a UTF-8 byte-order mark stays in front; a UTF-16 one, or no line at all, is refused;
//  - the file ends with CR LF and has as many lines as before;
//  - every byte that is not part of a line number is kept: each line is a number, a blank
//    and the old line without its leading numeric word (adding), or the old line without
//    that word (removing);
//  - the numbers count from the start by the increment, with at least the digit count;
//  - adding twice gives what adding once gives;
//  - removing after adding gives back each line that did not start with a numeric word.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Formats.h"
#include "conversion/Conversion.h"
#include "base/ErrorRecord.h"

namespace {

using mainProc::BuildConvertedText;
using mainProc::ConversionOutcome;
using mainProc::ConversionSettings;

// The lines of a text: the pieces between CR LF; a final CR LF starts no further line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    return lines;
}

// rest is what the line keeps: the line itself when its first word (up to the first
// blank) is not numeric, or else what follows that word and the one blank after it.
bool KeepsAllButItsNumber(std::string_view line, std::string_view rest, const NumberFormat& format) {
    if (!line.ends_with(rest)) return false;
    const std::string_view removed = line.substr(0, line.size() - rest.size());
    const std::string_view word = line.substr(0, line.find(' '));
    if (removed.empty()) return !IsNumeric(word, format);
    if (!IsNumeric(word, format)) return false;
    return removed == line.substr(0, word.size() + (word.size() < line.size() ? 1 : 0));
}

struct Run {
    bool converted = false;   // else the digit count was exceeded
    int32_t error = 0;        // a raised error's number
    std::string file;         // the file after the run: the text and the CR LF the write adds
};

Run BuildRun(std::string_view bytes, const ConversionSettings& settings) {
    Run run;
    std::string output = "left over";
    try {
        run.converted = BuildConvertedText(bytes, settings, output) == ConversionOutcome::Converted;
    } catch (const RaisedError& error) {
        run.error = error.Record().Number;
        return run;
    }
    if (run.converted) run.file = output + "\r\n";
    return run;
}

// The stream fed the file in pieces of the given size.
Run StreamRun(std::string_view bytes, const ConversionSettings& settings, size_t piece) {
    Run run;
    std::string file;
    try {
        mainProc::ConversionStream stream(settings);
        mainProc::OutputBuffer output;
        run.converted = true;
        for (size_t at = 0; at < bytes.size() && run.converted; at += piece) {
            run.converted = stream.Convert(bytes.substr(at, piece), output) == ConversionOutcome::Converted;
            file += output.View();
        }
        if (run.converted) {
            run.converted = stream.Finish(output) == ConversionOutcome::Converted;
            file += output.View();
        }
    } catch (const RaisedError& error) {
        run.error = error.Record().Number;
        run.converted = false;
        return run;
    }
    if (run.converted) run.file = std::move(file);
    return run;
}

// Both ways of converting, the whole text at once and the stream fed in pieces of any size,
// give the same outcome.
size_t pieceSize = 1;

Run Convert(std::string_view bytes, const ConversionSettings& settings) {
    const Run built = BuildRun(bytes, settings);
    const Run streamed = StreamRun(bytes, settings, pieceSize);
    FUZZ_CHECK(streamed.error == built.error);
    FUZZ_CHECK(streamed.converted == built.converted);
    FUZZ_CHECK(streamed.file == built.file);
    return built;
}

uint64_t PowerOfTen(int n) {
    uint64_t value = 1;
    while (n-- > 0) value *= 10;
    return value;
}

std::string Padded(uint64_t number, int width) {
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    ConversionSettings settings;
    // Beyond the 18 digits the options allow, too: the numbers are written all the same.
    settings.NumLen = provider.ConsumeIntegralInRange<int16_t>(0, 24);
    settings.Format = FuzzFormat(provider.ConsumeIntegral<uint8_t>());
    // Mostly small whole numbers, whose line numbers are checked digit by digit; sometimes
    // fractions, a negative start or increment (which the options never let through, but
    // the numbers must still come off again), or numbers at the edge of the fixed-point range.
    const uint8_t kind = provider.ConsumeIntegral<uint8_t>() % 8;
    const bool whole = kind < 6;
    if (whole) {
        settings.NumStart = FixedPoint::FromWhole(provider.ConsumeIntegralInRange<int64_t>(0, 1000));
        settings.NumPitch = FixedPoint::FromWhole(provider.ConsumeIntegralInRange<int64_t>(0, 1000));
    } else if (kind == 6) {
        settings.NumStart = {provider.ConsumeIntegralInRange<int64_t>(-1'000'000'000, 1'000'000'000)};
        settings.NumPitch = {provider.ConsumeIntegralInRange<int64_t>(-1'000'000'000, 1'000'000'000)};
    } else {
        settings.NumStart = {INT64_MAX - provider.ConsumeIntegralInRange<int64_t>(0, 1'000'000'000'000)};
        settings.NumPitch = {provider.ConsumeIntegralInRange<int64_t>(0, INT64_MAX / 4)};
    }
    pieceSize = provider.ConsumeIntegralInRange<size_t>(1, 130);
    const std::string file = provider.ConsumeRemainingBytesAsString();

    settings.RunMode = "S";
    const Run added = Convert(file, settings);
    // A file marked as UTF-16 is refused whole, and so is one without a line.
    const bool utf16 = file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF");
    // A UTF-8 mark stays in front of everything: the lines are those after it.
    const std::string_view mark = file.starts_with("\xEF\xBB\xBF") ? std::string_view("\xEF\xBB\xBF") : "";
    const std::string_view bytes = std::string_view(file).substr(mark.size());
    const std::vector<std::string_view> lines = Lines(bytes);
    if (utf16 || bytes.empty()) {
        FUZZ_CHECK(added.error == kErrInvalidArgument);
        settings.RunMode = "D";
        FUZZ_CHECK(Convert(file, settings).error == kErrInvalidArgument);
        return 0;
    }
    // Only numbers at the edge of the fixed-point range can overflow.
    FUZZ_CHECK(added.error == 0 || (added.error == kErrOverflow && kind == 7));

    // The digit test fails exactly when one of the lines' numbers has too many digits.
    if (whole && added.error == 0) {
        const uint64_t limit = settings.NumLen < 15 ? PowerOfTen(settings.NumLen) : UINT64_MAX;
        bool tooLong = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto number = static_cast<uint64_t>((settings.NumStart.TenThousandths +
                                                       static_cast<int64_t>(i) * settings.NumPitch.TenThousandths) /
                                                      FixedPoint::kScale);
            tooLong = tooLong || number >= limit;
        }
        FUZZ_CHECK(added.converted == !tooLong);
    }

    if (added.converted) {
        FUZZ_CHECK(added.file.starts_with(mark) && added.file.ends_with("\r\n"));
        const std::vector<std::string_view> numbered = Lines(std::string_view(added.file).substr(mark.size()));
        FUZZ_CHECK(numbered.size() == lines.size());
        std::vector<std::string_view> kept;
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t blank = numbered[i].find(' ');
            FUZZ_CHECK(blank != std::string_view::npos);
            const std::string_view number = numbered[i].substr(0, blank);
            FUZZ_CHECK(number.size() >= static_cast<size_t>(std::max<int>(settings.NumLen, 1)));
            const bool negative = !whole && number.starts_with('-');
            FUZZ_CHECK(number.find_first_not_of("0123456789", negative ? 1 : 0) == std::string_view::npos);
            if (whole) {
                const auto expected = static_cast<uint64_t>(
                    (settings.NumStart.TenThousandths + static_cast<int64_t>(i) * settings.NumPitch.TenThousandths) /
                    FixedPoint::kScale);
                FUZZ_CHECK(number == Padded(expected, settings.NumLen));
            }
            kept.push_back(numbered[i].substr(blank + 1));
            FUZZ_CHECK(KeepsAllButItsNumber(lines[i], kept.back(), settings.Format));
        }

        // Adding again renumbers to the same text.
        const Run twice = Convert(added.file, settings);
        FUZZ_CHECK(twice.converted && twice.file == added.file);

        // Removing gives back the lines without their numbers.
        settings.RunMode = "D";
        const Run restored = Convert(added.file, settings);
        FUZZ_CHECK(restored.converted && restored.error == 0);
        FUZZ_CHECK(restored.file.starts_with(mark));
        const std::vector<std::string_view> restoredLines = Lines(std::string_view(restored.file).substr(mark.size()));
        FUZZ_CHECK(restoredLines.size() == lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            FUZZ_CHECK(restoredLines[i] == kept[i]);
        }
    }

    // Removing alone: the same lines, each without its leading numeric word.
    settings.RunMode = "D";
    const Run removed = Convert(file, settings);
    FUZZ_CHECK(removed.converted && removed.error == 0);
    FUZZ_CHECK(removed.file.starts_with(mark) && removed.file.ends_with("\r\n"));
    const std::vector<std::string_view> stripped = Lines(std::string_view(removed.file).substr(mark.size()));
    FUZZ_CHECK(stripped.size() == lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(KeepsAllButItsNumber(lines[i], stripped[i], settings.Format));
    }
    return 0;
}
