#pragma once
#include <cstdint>
#include <iterator>

#include "base/NumericText.h"

// Number formats of locales a user may have: the separators in UTF-8 (field texts, the
// settings file) or in code page 932 (file bytes), multi-byte ones included.
inline const base::NumberFormat kFuzzFormats[] = {
    {".", ","},                // Japan, English
    {",", "."},                // Germany
    {",", "\xC2\xA0"},         // France: no-break space (UTF-8)
    {".", "'"},                // Switzerland
    {".", ""},                 // no grouping
    {".", "."},                // grouping equal to the decimal separator
    {"\x81\x44", "\x81\x43"},  // full-width period and comma (code page 932)
    {".", " "},                // grouping with the blank itself
};

inline const base::NumberFormat& FuzzFormat(uint8_t choice) { return kFuzzFormats[choice % std::size(kFuzzFormats)]; }
