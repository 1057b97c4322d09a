#pragma once
// What the conversion's tests share: a case converted as a whole text and streamed in pieces
// cut every way, which must agree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Conversion.h"

namespace conversion_cases {

using enum conversion::ConversionMode;

conversion::ConversionSettings Settings(conversion::ConversionMode mode, int16_t digits = 5,
                                        base::FixedPoint start = base::FixedPoint::FromWhole(100),
                                        base::FixedPoint pitch = base::FixedPoint::FromWhole(100));

struct StreamRun {
    conversion::ConversionOutcome outcome = conversion::ConversionOutcome::Converted;
    std::string file;  // the whole new text
};

// The stream fed the bytes in pieces: cut at the given places (ascending), the rest whole;
// fed again from the start when it asks for it.
StreamRun Streamed(std::string_view bytes, const conversion::ConversionSettings& settings,
                   const std::vector<size_t>& cuts);

// Ways of cutting a file into pieces: at every place for a short file, else into pieces of a
// few sizes, down to single bytes. A line, a CR LF or a byte-order mark may span pieces.
std::vector<std::vector<size_t>> Cuttings(size_t size);

// The new text, which the whole-text build and the stream however fed must agree on;
// empty when the digit count is exceeded.
std::optional<std::string> Converted(std::string_view bytes, const conversion::ConversionSettings& settings);

// The file as it is after the run.
std::string FileAfter(std::string_view bytes, const conversion::ConversionSettings& settings);

// "add" or "remove", for the messages of a failed check.
const char* ModeName(conversion::ConversionMode mode);

// The bytes with CR, LF and other control bytes spelt out.
std::string Printable(const std::string& bytes);

struct TextCase {
    std::string before;
    std::string after;
};

void ExpectConversions(const std::vector<TextCase>& cases, const conversion::ConversionSettings& settings);

// The number of the error that the whole-text build and the stream raise, or 0.
int32_t RaisedNumber(const std::string& bytes, const conversion::ConversionSettings& settings);

}  // namespace conversion_cases
