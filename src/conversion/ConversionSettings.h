#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/FixedPoint.h"
#include "base/NumericText.h"

namespace conversion {

enum class ConversionMode { Add, Remove };

// What a conversion needs to know of a run. No defaults of its own: the caller says every
// value (the options give them).
struct ConversionSettings {
    ConversionMode mode = ConversionMode::Add;
    int16_t digits = 0;
    base::FixedPoint first{};
    base::FixedPoint step{};
    base::NumberFormat Format;      // separators in the ANSI code page, for files of bytes
    base::NumberFormat FormatUtf8;  // the same in UTF-8, for UTF-16 files
};

// StartAgain comes only from ConversionStream::Convert: the text so far was cut at a line
// break that a later piece shows is not the file's own. The stream has started over: feed it
// the file again from its first byte; everything it put out before counts no more.
enum class ConversionOutcome { Converted, DigitCountExceeded, StartAgain };

// The line break of a text that holds none.
inline constexpr std::string_view kLineBreak = "\r\n";

// How much of a file a run reads, converts and writes at a time. Each piece costs a read, a
// write and a hand-over to the writing thread, which under Wine are round trips to its
// server: with 256 KB pieces these cost a third of a 100 MB run there. Larger pieces than
// this gained nothing more, and slowed the native run a little as they outgrow the cache.
inline constexpr size_t kConversionPieceBytes = size_t{1} << 20;

}  // namespace conversion
