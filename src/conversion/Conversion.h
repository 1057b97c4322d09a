#pragma once
#include <string>
#include <string_view>

#include "base/NumericText.h"
#include "conversion/ConversionSettings.h"
#include "conversion/ConversionStream.h"

namespace mainProc {

// The line without a leading numeric word and the one blank after it, as a view into the
// line (at its end when nothing is kept). The line is raw bytes of the ANSI code page;
// format holds the separators in that code page.
std::string_view StripLineNumber(std::string_view line, const NumberFormat& format);

// Builds the new text of a file from its bytes: numbered ("S") or stripped ("D") lines
// joined by CR LF, without the final CR LF (the write adds it). Raises the
// invalid-argument error (5) when no line results and the overflow error (6) when the
// current number leaves the fixed-point range; throws std::bad_alloc when memory runs out.
// On DigitCountExceeded output is unspecified.
ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output);

}  // namespace mainProc
