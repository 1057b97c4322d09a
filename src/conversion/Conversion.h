#pragma once
#include <string>
#include <string_view>

#include "base/NumericText.h"
#include "conversion/ConversionSettings.h"
#include "conversion/ConversionStream.h"

namespace conversion {

// The line without a leading numeric word and the one blank after it, as a view into the
// line (at its end when nothing is kept). The line is raw bytes of the ANSI code page;
// format holds the separators in that code page.
std::string_view StripLineNumber(std::string_view line, const base::NumberFormat& format);

// Builds the new content of a file from its bytes: its mark, then numbered ("S") or stripped
// ("D") lines, each ended by the file's own line break (CR LF, else LF, else CR; CR LF for a
// file with none). Bytes of the ANSI code page, or UTF-16 units behind an FF FE or FE FF
// mark. Raises the invalid-argument error (5) when no line results, the overflow error (6)
// when the current number leaves the fixed-point range and the invalid-file-format error
// (321) for a UTF-16 file of odd length; throws std::bad_alloc when memory runs out. On
// DigitCountExceeded output is unspecified.
ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output);

}  // namespace conversion
