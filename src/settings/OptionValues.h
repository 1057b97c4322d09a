#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ExactDecimal.h"
#include "base/FixedPoint.h"
#include "base/NumericText.h"
#include "settings/RunRequest.h"

namespace settings {

// Conversions of a number text, shared by the options file and the window's number fields.
// They raise the invalid-argument error (5) for a text that is not numeric, and the overflow
// error (6) for a value the target cannot hold: a magnitude above 2^96 - 1 for the decimal,
// outside -32768..32767 for the 16-bit integer, outside the fixed-point range. The text's
// sign (ParseNumericText) tells on which side such a value lies; ExactDecimal::FromParts and
// ScaledRounded give no value instead of raising.

// The text's value as an exact decimal: only places beyond the 28th are rounded.
base::ExactDecimal DecimalFromText(std::string_view text, const base::NumberFormat& format);
// Rounded to the nearest integer, halves to even.
int16_t Int16FromDecimal(const base::ExactDecimal& value);
int16_t Int16FromText(std::string_view text, const base::NumberFormat& format);
// Rounded to four decimal places, halves to even.
base::FixedPoint FixedPointFromDecimal(const base::ExactDecimal& value);
base::FixedPoint FixedPointFromText(std::string_view text, const base::NumberFormat& format);

inline constexpr const char* kOptionsSection = "setup";

// The executable's folder followed by "\Zorvek.ini". The backslash is always added, so a
// drive root gives two in a row, which the platform reads as one.
std::string SettingsFilePath(std::string_view executableFolder);

// Sets the three numbers of options to their defaults (5, 100, 100), then takes len, start
// and pitch, in this order, from readValue (the key's text, empty when missing) and stores
// each value that is numeric and lies above 0 and at most 18 (len, rounded), or is a whole
// number from 1 to 100000 (start, pitch); any other text leaves its default. A text too large for the exact decimal
// raises the overflow error there: the keys before it keep what they got.
void LoadOptionValues(RunRequest& options, const std::function<std::string(std::string_view key)>& readValue,
                      const base::NumberFormat& format);

struct OptionText {
    const char* Key;
    std::string Text;
};
// The keys and texts a save of these options writes, in the order it writes them.
std::vector<OptionText> OptionTexts(const RunRequest& options, std::string_view decimalSeparator);

}  // namespace settings
