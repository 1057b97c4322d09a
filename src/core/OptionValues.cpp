/*
 * Turns settings texts into exact decimals and then into the run's int16 and fixed-point values,
 * raising the invalid-argument or overflow error when that fails. LoadOptionValues resets the
 * three global options to their defaults and replaces each one only with a settings value that
 * parses and lies in range. OptionTexts renders the current values back as key and text pairs.
 */
#include "core/OptionValues.h"

#include <limits>

#include "core/ErrorRecord.h"
#include "core/RunSettings.h"

ExactDecimal DecimalFromText(std::string_view text, const NumberFormat& format) {
    const auto parts = ParseNumericText(text, format);
    // A text that is not numeric raises invalid-argument; one too large for ExactDecimal raises
    // overflow.
    if (!parts) RaiseInvalidArgument();
    const auto value = ExactDecimal::FromParts(*parts);
    if (!value) RaiseOverflow();
    return *value;
}

int16_t Int16FromDecimal(const ExactDecimal& value) {
    const auto rounded = value.ScaledRounded(0);
    // The value is rounded to a whole number before the int16 range check, so any value that
    // rounds past 32767 or below -32768 raises overflow.
    if (!rounded || *rounded < std::numeric_limits<int16_t>::min() || *rounded > std::numeric_limits<int16_t>::max()) {
        RaiseOverflow();
    }
    return static_cast<int16_t>(*rounded);
}

int16_t Int16FromText(std::string_view text, const NumberFormat& format) {
    return Int16FromDecimal(DecimalFromText(text, format));
}

FixedPoint FixedPointFromDecimal(const ExactDecimal& value) {
    // The value is held as a count of ten-thousandths, so 1.5 becomes 15000; overflow is raised
    // when that count cannot be represented.
    const auto tenThousandths = value.ScaledRounded(4);
    if (!tenThousandths) RaiseOverflow();
    return {*tenThousandths};
}

FixedPoint FixedPointFromText(std::string_view text, const NumberFormat& format) {
    return FixedPointFromDecimal(DecimalFromText(text, format));
}

namespace mainProc {

namespace {

constexpr const char* kKeyLen = "len";
constexpr const char* kKeyStart = "start";
constexpr const char* kKeyPitch = "pitch";
// len is bounded by 18, while start and pitch share the bound of 100000.
constexpr int64_t kMaxLen = 18;
constexpr int64_t kMaxNumber = 100000;

// The decimal value of a settings text when it lies in 0 < v <= maximum; the bounds are
// tested on the exact value, before any rounding. Raises overflow for a numeric text that
// is too large for the decimal.
std::optional<ExactDecimal> AcceptedValue(const std::string& text, const NumberFormat& format, int64_t maximum) {
    const auto parts = ParseNumericText(text, format);
    // A text that is not numeric yields nullopt, so the caller keeps the default and no error is
    // raised.
    if (!parts) return std::nullopt;
    const auto value = ExactDecimal::FromParts(*parts);
    if (!value) RaiseOverflow();
    // The bounds are checked on the exact value, so "0" and "-5" are rejected, while "18" passes
    // for len and "18.5" does not.
    if (*value <= ExactDecimal::FromInteger(0) || *value > ExactDecimal::FromInteger(maximum)) return std::nullopt;
    return value;
}

}  // namespace

std::string SettingsFilePath(std::string_view executableFolder) {
    std::string path(executableFolder);
    path += "\\Zorvek.ini";
    return path;
}

void SetDefaultOptions() {
    NumStart = kDefaultNumStart;
    NumLen = kDefaultNumLen;
    NumPitch = kDefaultNumPitch;
}

void LoadOptionValues(const std::function<std::string(std::string_view key)>& readValue, const NumberFormat& format) {
    // Applying the defaults first means a missing or rejected key keeps its default, and no value
    // from an earlier load survives.
    SetDefaultOptions();
    if (const auto len = AcceptedValue(readValue(kKeyLen), format, kMaxLen)) {
        NumLen = Int16FromDecimal(*len);
    }
    if (const auto start = AcceptedValue(readValue(kKeyStart), format, kMaxNumber)) {
        NumStart = FixedPointFromDecimal(*start);
    }
    if (const auto pitch = AcceptedValue(readValue(kKeyPitch), format, kMaxNumber)) {
        NumPitch = FixedPointFromDecimal(*pitch);
    }
}

std::vector<OptionText> OptionTexts(std::string_view decimalSeparator) {
    // len is written as a plain integer; start and pitch are written through FixedPointText with
    // the given decimal separator.
    return {
        {kKeyLen, std::to_string(NumLen)},
        {kKeyStart, FixedPointText(NumStart, decimalSeparator)},
        {kKeyPitch, FixedPointText(NumPitch, decimalSeparator)},
    };
}

}  // namespace mainProc
