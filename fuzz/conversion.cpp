// The conversion of a whole text, adding and removing numbers, on arbitrary bytes:
//  - the whole text at once and streamed in pieces of any size, the same outcome, pieces cut
//    inside a UTF-16 unit and files that the stream reads again included;
//  - a UTF-8 byte-order mark stays in front; no line at all is refused;
//  - the file's lines end at its own break (CR LF, else LF, else CR), and so does the file;
//  - every byte that is not part of a line number is kept: each line is a number, a blank
//    and the old line without its leading numeric word (adding), or the old line without
//    that word (removing);
//  - the numbers count from the start by the increment, with at least the digit count;
//  - adding twice gives what adding once gives;
//  - removing after adding gives back each line that did not start with a numeric word;
//  - a UTF-16 file (either byte order) converts as the same text in UTF-8 does, in units;
//    one of odd length is refused.
#include "conversion/Conversion.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Formats.h"
#include "FuzzCheck.h"
#include "base/ErrorRecord.h"

namespace {

// The line break of a text: CR LF if it holds one, else LF, else CR; CR LF when it has none.
std::string_view BreakOf(std::string_view text) {
    if (text.find("\r\n") != std::string_view::npos) return "\r\n";
    if (text.find('\n') != std::string_view::npos) return "\n";
    if (text.find('\r') != std::string_view::npos) return "\r";
    return "\r\n";
}

// The lines of a text: the pieces between its breaks; a final break starts no further line.
std::vector<std::string_view> Lines(std::string_view text, std::string_view lineBreak) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find(lineBreak);
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + lineBreak.size());
    }
    return lines;
}

// rest is what the line keeps: the line itself when its first word (up to the first
// blank) is not numeric, or else what follows that word and the one blank after it.
bool KeepsAllButItsNumber(std::string_view line, std::string_view rest, const base::NumberFormat& format) {
    if (!line.ends_with(rest)) return false;
    const std::string_view removed = line.substr(0, line.size() - rest.size());
    const std::string_view word = line.substr(0, line.find(' '));
    if (removed.empty()) return !base::IsNumeric(word, format);
    if (!base::IsNumeric(word, format)) return false;
    return removed == line.substr(0, word.size() + (word.size() < line.size() ? 1 : 0));
}

struct Run {
    bool converted = false;  // else the digit count was exceeded
    int32_t error = 0;       // a raised error's number
    std::string file;        // the file after the run: the text and the CR LF the write adds
};

Run BuildRun(std::string_view bytes, const conversion::ConversionSettings& settings) {
    Run run;
    std::string output = "left over";
    try {
        run.converted =
            conversion::BuildConvertedText(bytes, settings, output) == conversion::ConversionOutcome::Converted;
    } catch (const base::RaisedError& error) {
        run.error = error.Record().Number;
        return run;
    }
    if (run.converted) run.file = std::move(output);
    return run;
}

// The stream fed the file in pieces of the given size, and again from the start when it asks.
Run StreamRun(std::string_view bytes, const conversion::ConversionSettings& settings, size_t piece) {
    Run run;
    std::string file;
    try {
        conversion::ConversionStream stream(settings);
        conversion::OutputBuffer output;
        run.converted = true;
        int startedAgain = 0;
        for (size_t at = 0; at < bytes.size() && run.converted; at += piece) {
            const conversion::ConversionOutcome outcome = stream.Convert(bytes.substr(at, piece), output);
            if (outcome == conversion::ConversionOutcome::StartAgain) {
                // CR, then LF, then CR LF at most.
                FUZZ_CHECK(++startedAgain <= 2 && output.Size == 0);
                file.clear();
                at = 0 - piece;
                continue;
            }
            run.converted = outcome == conversion::ConversionOutcome::Converted;
            file += output.View();
        }
        if (run.converted) {
            run.converted = stream.Finish(output) == conversion::ConversionOutcome::Converted;
            file += output.View();
        }
    } catch (const base::RaisedError& error) {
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

Run Convert(std::string_view bytes, const conversion::ConversionSettings& settings) {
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

// The UTF-16 units of a valid UTF-8 text; nothing when it is not valid.
std::optional<std::u16string> Utf16Of(std::string_view utf8) {
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80                   ? 1
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        if (length == 0 || i + length > utf8.size()) return std::nullopt;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto trail = static_cast<unsigned char>(utf8[i + k]);
            if ((trail & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (trail & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return units;
}

std::string Utf16File(std::u16string_view units, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A text that is valid UTF-8 (and not marked: a mark there would be a character in UTF-16)
// converts in UTF-16, either byte order, to the UTF-16 form of what it converts to in UTF-8,
// with the locale's separators in UTF-8 for both.
void CheckUtf16(std::string_view file, conversion::ConversionSettings settings) {
    if (file.starts_with("\xEF\xBB\xBF") || !Utf16Of(settings.Format.DecimalSeparator) ||
        !Utf16Of(settings.Format.GroupSeparator)) {
        return;
    }
    const auto units = Utf16Of(file);
    if (!units) return;
    settings.FormatUtf8 = settings.Format;
    for (const conversion::ConversionMode mode :
         {conversion::ConversionMode::Add, conversion::ConversionMode::Remove}) {
        settings.mode = mode;
        const Run utf8 = Convert(file, settings);
        for (const bool bigEndian : {false, true}) {
            const Run utf16 = Convert(Utf16File(*units, bigEndian), settings);
            FUZZ_CHECK(utf16.error == utf8.error && utf16.converted == utf8.converted);
            if (utf8.converted) FUZZ_CHECK(utf16.file == Utf16File(*Utf16Of(utf8.file), bigEndian));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    conversion::ConversionSettings settings;
    // Beyond the 18 digits the options allow, too: the numbers are written all the same.
    settings.digits = provider.ConsumeIntegralInRange<int16_t>(0, 24);
    settings.Format = FuzzFormat(provider.ConsumeIntegral<uint8_t>());
    // Mostly small whole numbers, whose line numbers are checked digit by digit; sometimes
    // fractions, a negative start or increment (which the options never let through, but
    // the numbers must still come off again), or numbers at the edge of the fixed-point range.
    const uint8_t kind = provider.ConsumeIntegral<uint8_t>() % 8;
    const bool whole = kind < 6;
    if (whole) {
        settings.first = base::FixedPoint::FromWhole(provider.ConsumeIntegralInRange<int64_t>(0, 1000));
        settings.step = base::FixedPoint::FromWhole(provider.ConsumeIntegralInRange<int64_t>(0, 1000));
    } else if (kind == 6) {
        settings.first = {provider.ConsumeIntegralInRange<int64_t>(-1'000'000'000, 1'000'000'000)};
        settings.step = {provider.ConsumeIntegralInRange<int64_t>(-1'000'000'000, 1'000'000'000)};
    } else {
        settings.first = {INT64_MAX - provider.ConsumeIntegralInRange<int64_t>(0, 1'000'000'000'000)};
        settings.step = {provider.ConsumeIntegralInRange<int64_t>(0, INT64_MAX / 4)};
    }
    pieceSize = provider.ConsumeIntegralInRange<size_t>(1, 130);
    const std::string file = provider.ConsumeRemainingBytesAsString();

    // A file marked as UTF-16: refused when cut inside a unit or holding no line; otherwise
    // its checks are those of the same text in UTF-8 (CheckUtf16).
    if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
        settings.FormatUtf8 = settings.Format;
        const int32_t refusal = file.size() % 2 != 0 ? base::kErrInvalidFileFormat
                                : file.size() == 2   ? base::kErrInvalidArgument
                                                     : 0;
        for (const conversion::ConversionMode mode :
             {conversion::ConversionMode::Add, conversion::ConversionMode::Remove}) {
            settings.mode = mode;
            const Run run = Convert(file, settings);
            // A number with too many digits, or past the range, may stop the run before its end,
            // where an odd length shows.
            FUZZ_CHECK(run.error == refusal || (run.error == 0 && !run.converted) ||
                       (run.error == base::kErrOverflow && kind == 7));
        }
        return 0;
    }

    settings.mode = conversion::ConversionMode::Add;
    const Run added = Convert(file, settings);
    // A UTF-8 mark stays in front of everything: the lines are those after it.
    const std::string_view mark = file.starts_with("\xEF\xBB\xBF") ? std::string_view("\xEF\xBB\xBF") : "";
    const std::string_view bytes = std::string_view(file).substr(mark.size());
    const std::string_view lineBreak = BreakOf(bytes);
    const std::vector<std::string_view> lines = Lines(bytes, lineBreak);
    if (bytes.empty()) {
        FUZZ_CHECK(added.error == base::kErrInvalidArgument);
        settings.mode = conversion::ConversionMode::Remove;
        FUZZ_CHECK(Convert(file, settings).error == base::kErrInvalidArgument);
        return 0;
    }
    // Only numbers at the edge of the fixed-point range can overflow.
    FUZZ_CHECK(added.error == 0 || (added.error == base::kErrOverflow && kind == 7));
    CheckUtf16(file, settings);
    // The digit test fails exactly when one of the lines' numbers has too many digits.
    if (whole && added.error == 0) {
        const uint64_t limit = settings.digits < 15 ? PowerOfTen(settings.digits) : UINT64_MAX;
        bool tooLong = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto number = static_cast<uint64_t>(
                (settings.first.TenThousandths + static_cast<int64_t>(i) * settings.step.TenThousandths) /
                base::FixedPoint::kScale);
            tooLong = tooLong || number >= limit;
        }
        FUZZ_CHECK(added.converted == !tooLong);
    }

    if (added.converted) {
        FUZZ_CHECK(added.file.starts_with(mark) && added.file.ends_with(lineBreak));
        const std::vector<std::string_view> numbered =
            Lines(std::string_view(added.file).substr(mark.size()), lineBreak);
        FUZZ_CHECK(numbered.size() == lines.size());
        std::vector<std::string_view> kept;
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t blank = numbered[i].find(' ');
            FUZZ_CHECK(blank != std::string_view::npos);
            const std::string_view number = numbered[i].substr(0, blank);
            FUZZ_CHECK(number.size() >= static_cast<size_t>(std::max<int>(settings.digits, 1)));
            const bool negative = !whole && number.starts_with('-');
            FUZZ_CHECK(number.find_first_not_of("0123456789", negative ? 1 : 0) == std::string_view::npos);
            if (whole) {
                const auto expected = static_cast<uint64_t>(
                    (settings.first.TenThousandths + static_cast<int64_t>(i) * settings.step.TenThousandths) /
                    base::FixedPoint::kScale);
                FUZZ_CHECK(number == Padded(expected, settings.digits));
            }
            kept.push_back(numbered[i].substr(blank + 1));
            FUZZ_CHECK(KeepsAllButItsNumber(lines[i], kept.back(), settings.Format));
        }

        // Adding again renumbers to the same text: unless a last line that ends in a CR got the
        // LF of an LF file after it, which makes the file one of CR LF.
        if (BreakOf(std::string_view(added.file).substr(mark.size())) != lineBreak) return 0;
        const Run twice = Convert(added.file, settings);
        FUZZ_CHECK(twice.converted && twice.file == added.file);

        // Removing gives back the lines without their numbers.
        settings.mode = conversion::ConversionMode::Remove;
        const Run restored = Convert(added.file, settings);
        FUZZ_CHECK(restored.converted && restored.error == 0);
        FUZZ_CHECK(restored.file.starts_with(mark));
        const std::vector<std::string_view> restoredLines =
            Lines(std::string_view(restored.file).substr(mark.size()), lineBreak);
        FUZZ_CHECK(restoredLines.size() == lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            FUZZ_CHECK(restoredLines[i] == kept[i]);
        }
    }

    // Removing alone: the same lines, each without its leading numeric word.
    settings.mode = conversion::ConversionMode::Remove;
    const Run removed = Convert(file, settings);
    FUZZ_CHECK(removed.converted && removed.error == 0);
    FUZZ_CHECK(removed.file.starts_with(mark) && removed.file.ends_with(lineBreak));
    const std::vector<std::string_view> stripped = Lines(std::string_view(removed.file).substr(mark.size()), lineBreak);
    FUZZ_CHECK(stripped.size() == lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(KeepsAllButItsNumber(lines[i], stripped[i], settings.Format));
    }
    return 0;
}
