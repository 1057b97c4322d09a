#include "native/conversion/ConversionCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ErrorRecord.h"

namespace conversion_cases {

using namespace std::string_literals;

conversion::ConversionSettings Settings(conversion::ConversionMode mode, int16_t digits, base::FixedPoint start,
                                        base::FixedPoint pitch) {
    conversion::ConversionSettings settings;
    settings.mode = mode;
    settings.digits = digits;
    settings.first = start;
    settings.step = pitch;
    return settings;
}

const char* ModeName(conversion::ConversionMode mode) {
    return mode == conversion::ConversionMode::Add ? "add" : "remove";
}

// The stream fed the bytes in pieces: cut at the given places (ascending), the rest whole;
// fed again from the start when it asks for it.
StreamRun Streamed(std::string_view bytes, const conversion::ConversionSettings& settings,
                   const std::vector<size_t>& cuts) {
    StreamRun run;
    conversion::ConversionStream stream(settings);
    conversion::OutputBuffer output;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t i = 0, from = 0; i < ends.size(); from = ends[i++]) {
        run.outcome = stream.Convert(bytes.substr(from, ends[i] - from), output);
        if (run.outcome == conversion::ConversionOutcome::DigitCountExceeded) return run;
        if (run.outcome == conversion::ConversionOutcome::StartAgain) {
            EXPECT_EQ(output.Size, 0u);
            run.file.clear();
            i = 0;
            from = 0;
            run.outcome = stream.Convert(bytes.substr(0, ends[0]), output);
            EXPECT_NE(run.outcome, conversion::ConversionOutcome::StartAgain);
            if (run.outcome == conversion::ConversionOutcome::DigitCountExceeded) return run;
        }
        run.file += output.View();
    }
    run.outcome = stream.Finish(output);
    run.file += output.View();
    return run;
}

// Ways of cutting a file into pieces: at every place for a short file, else into pieces of a
// few sizes, down to single bytes. A line, a CR LF or a byte-order mark may span pieces.
std::vector<std::vector<size_t>> Cuttings(size_t size) {
    std::vector<std::vector<size_t>> cuttings = {{}, {0}};
    if (size <= 64) {
        for (size_t at = 1; at < size; ++at) cuttings.push_back({at});
        for (size_t at = 1; at + 1 < size; ++at) cuttings.push_back({at, at + 1});
    }
    for (size_t piece : {1, 2, 3, 7, 64, 4099}) {
        if (piece >= size) break;
        std::vector<size_t> cuts;
        for (size_t at = piece; at < size; at += piece) cuts.push_back(at);
        cuttings.push_back(std::move(cuts));
    }
    return cuttings;
}

// The new text, which the whole-text build and the stream however fed must agree on;
// empty when the digit count is exceeded.
std::optional<std::string> Converted(std::string_view bytes, const conversion::ConversionSettings& settings) {
    std::string output = "left over from an earlier run";
    const auto outcome = conversion::BuildConvertedText(bytes, settings, output);
    for (const auto& cuts : Cuttings(bytes.size())) {
        const StreamRun streamed = Streamed(bytes, settings, cuts);
        EXPECT_EQ(streamed.outcome, outcome)
            << "file: " << Printable(std::string(bytes)) << ", " << cuts.size() << " cuts";
        if (outcome == conversion::ConversionOutcome::Converted && streamed.file != output) {
            ADD_FAILURE() << "file: " << Printable(std::string(bytes)) << ", " << cuts.size() << " cuts, first at "
                          << (cuts.empty() ? 0 : cuts.front()) << "\nstreamed: " << Printable(streamed.file)
                          << "\nwhole:    " << Printable(output);
            break;
        }
    }
    if (outcome == conversion::ConversionOutcome::DigitCountExceeded) return std::nullopt;
    return output;
}

// The file as it is after the run.
std::string FileAfter(std::string_view bytes, const conversion::ConversionSettings& settings) {
    const auto text = Converted(bytes, settings);
    EXPECT_TRUE(text.has_value()) << "digit count exceeded";
    return text.value_or("");
}

std::string Printable(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            text += "<CR>";
        } else if (c == '\n') {
            text += "<LF>";
        } else if (c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            text += "<"s + hex[c >> 4] + hex[c & 15] + ">";
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

void ExpectConversions(const std::vector<TextCase>& cases, const conversion::ConversionSettings& settings) {
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(FileAfter(c.before, settings)), Printable(c.after)) << "file: " << Printable(c.before);
    }
}

// The number of the error that the whole-text build and the stream raise, or 0.
int32_t RaisedNumber(const std::string& bytes, const conversion::ConversionSettings& settings) {
    int32_t numbers[2] = {};
    std::string descriptions[2];
    for (int way = 0; way < 2; ++way) {
        try {
            std::string output;
            way == 0 ? conversion::BuildConvertedText(bytes, settings, output)
                     : Streamed(bytes, settings, Cuttings(bytes.size()).back()).outcome;
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(error.Record().Source, "Zorvek");
            EXPECT_FALSE(error.Record().Description.empty());
            numbers[way] = error.Record().Number;
            descriptions[way] = error.Record().Description;
        }
    }
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(descriptions[0], descriptions[1]);
    return numbers[0];
}

}  // namespace conversion_cases
