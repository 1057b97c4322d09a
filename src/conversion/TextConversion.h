#pragma once
#include <cstddef>
#include <string_view>

#include "conversion/ConversionSettings.h"
#include "conversion/Encoding.h"
#include "conversion/OutputBuffer.h"

namespace conversion {

namespace detail {

[[noreturn]] void RaiseNoLine();
[[noreturn]] void RaiseOddLength();

// The conversion of the text behind the mark, in one encoding, a piece at a time.
class TextConversion {
   public:
    virtual ~TextConversion() = default;
    // The most bytes that converting `count` more bytes (0: finishing) may put.
    virtual size_t Room(size_t count) const = 0;
    virtual ConversionOutcome Convert(std::string_view bytes, PointerSink& sink) = 0;
    virtual ConversionOutcome Finish(PointerSink& sink) = 0;
    // After StartAgain: the line break that the text holds at least.
    virtual LineBreak Break() const = 0;
};

}  // namespace detail

}  // namespace conversion
