#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FixedPoint.h"
#include "core/NumericText.h"

namespace mainProc {

// Cuts the text before the first delimiter off the front of text and returns it; text
// keeps what follows the delimiter (empty when there is none).
std::string CutToken(std::string& text, std::string_view delimiter);

// The line without a leading numeric word and the one blank after it, as a view into the
// line (at its end when nothing is kept). The line is raw bytes of the ANSI code page;
// format holds the separators in that code page.
std::string_view StripLineNumber(std::string_view line, const NumberFormat& format);

struct ConversionSettings {
    std::string_view RunMode;  // "S" or "D"
    int16_t NumLen = 5;
    FixedPoint NumStart = FixedPoint::FromWhole(100);
    FixedPoint NumPitch = FixedPoint::FromWhole(100);
    NumberFormat Format;  // separators in the ANSI code page
};

enum class ConversionOutcome { Converted, DigitCountExceeded };

// Builds the new text of a file from its bytes: numbered ("S") or stripped ("D") lines
// joined by CR LF, without the final CR LF (the write adds it). Raises the
// invalid-argument error (5) when no line results and the overflow error (6) when the
// current number leaves the fixed-point range; throws std::bad_alloc when memory runs out.
// On DigitCountExceeded output is unspecified.
ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output);

// The same conversion written over the file's bytes in text, which then holds the new text:
// no second buffer, so a run needs little more memory than the file itself (capacity that
// text already has beyond its size is used for the numbers first). Raises as
// BuildConvertedText; on DigitCountExceeded or a raised error text is unspecified.
ConversionOutcome ConvertInPlace(std::string& text, const ConversionSettings& settings);

}  // namespace mainProc
