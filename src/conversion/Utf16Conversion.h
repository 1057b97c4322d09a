#pragma once
#include <memory>

#include "conversion/ConversionSettings.h"
#include "conversion/TextConversion.h"

namespace conversion {

namespace detail {

// The conversion of UTF-16 text in either byte order. A file of its own, so that the build
// can compile it for size apart from the byte path, which nearly every file takes.
std::unique_ptr<TextConversion> Utf16TextConversion(bool bigEndian, const ConversionSettings& settings, bool add,
                                                    LineBreak atLeast);

}  // namespace detail

}  // namespace conversion
