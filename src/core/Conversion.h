#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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

// How much of a file a run reads, converts and writes at a time. Each piece costs a read, a
// write and a hand-over to the writing thread, which under Wine are round trips to its
// server: with 256 KB pieces these cost a third of a 100 MB run there. Larger pieces than
// this gained nothing more, and slowed the native run a little as they outgrow the cache.
inline constexpr size_t kConversionPieceBytes = size_t{1} << 20;

// The same conversion a piece of the file at a time, so that a run holds neither the whole
// file nor its new text in memory: feed the file's bytes in order to Convert, then call
// Finish. After each call Output() holds the next part of the new text, which ends with the
// CR LF of its last line (the whole new text ends with CR LF); it stays readable until the
// second call after, so that it can be written while the next piece is converted. Raises as BuildConvertedText:
// a wrong mode at construction, a UTF-16 mark once it is seen, no line at all from Finish.
// After DigitCountExceeded or a raised error the output so far must not be written.
class ConversionStream {
public:
    explicit ConversionStream(const ConversionSettings& settings);
    ConversionStream(const ConversionStream&) = delete;
    ConversionStream& operator=(const ConversionStream&) = delete;
    ~ConversionStream();

    ConversionOutcome Convert(std::string_view bytes);
    ConversionOutcome Finish();
    std::string_view Output() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace mainProc
