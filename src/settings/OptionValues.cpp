/*
 * Turns number texts into the option types and loads or saves the three number options. Every
 * conversion goes through ExactDecimal first: ParseNumericText splits the text using the locale's
 * separators, FromParts builds the exact value, and ScaledRounded brings it to the target scale.
 * The conversions called directly raise on bad input. The settings load instead leaves defaults
 * for texts it rejects, and raises only when a numeric text is too large for the exact decimal.
 */
#include "settings/OptionValues.h"

#include <limits>

#include "base/ErrorRecord.h"
#include "settings/RunRequest.h"

namespace settings {

base::ExactDecimal DecimalFromText(std::string_view text, const base::NumberFormat& format) {
    const auto parts = base::ParseNumericText(text, format);
    // A text that does not parse raises the invalid-argument error. Here the parsed value is too
    // large for the exact decimal.
    if (!parts) base::RaiseInvalidArgument();
    const auto value = base::ExactDecimal::FromParts(*parts);
    if (!value) base::RaiseOverflow();
    return *value;
}

int16_t Int16FromDecimal(const base::ExactDecimal& value) {
    const auto rounded = value.ScaledRounded(0);
    // ScaledRounded(0) gives no value when the rounded integer cannot be held. For example,
    // 32767.5 rounds half to even to 32768, which is above the int16 maximum and raises overflow.
    if (!rounded || *rounded < std::numeric_limits<int16_t>::min() || *rounded > std::numeric_limits<int16_t>::max()) {
        base::RaiseOverflow();
    }
    return static_cast<int16_t>(*rounded);
}

int16_t Int16FromText(std::string_view text, const base::NumberFormat& format) {
    return Int16FromDecimal(DecimalFromText(text, format));
}

base::FixedPoint FixedPointFromDecimal(const base::ExactDecimal& value) {
    // The value scaled to ten-thousandths and rounded becomes the FixedPoint's raw count. For
    // example, 1.23456 gives 12346.
    const auto tenThousandths = value.ScaledRounded(4);
    if (!tenThousandths) base::RaiseOverflow();
    return {*tenThousandths};
}

base::FixedPoint FixedPointFromText(std::string_view text, const base::NumberFormat& format) {
    return FixedPointFromDecimal(DecimalFromText(text, format));
}

namespace {

// The decimal value of a settings text when the option takes it: for the digit count any
// value in 0 < v <= 18, for the first number and the increment a whole number from 1 to
// 100000. The bounds are tested on the exact value, before any rounding. Raises overflow
// for a numeric text that is too large for the decimal.
std::optional<base::ExactDecimal> AcceptedValue(const std::string& text, const base::NumberFormat& format,
                                                const NumberOption& option) {
    const auto parts = base::ParseNumericText(text, format);
    if (!parts) return std::nullopt;
    const auto value = base::ExactDecimal::FromParts(*parts);
    if (!value) base::RaiseOverflow();
    // The bounds are tested before rounding. For the digit count, 18.2 is rejected even though it
    // would round to 18, while 0.6 is accepted and later rounds to 1.
    if (*value <= base::ExactDecimal::FromInteger(0) || *value > base::ExactDecimal::FromInteger(option.Upper())) {
        return std::nullopt;
    }
    if (option.Rounds) return value;
    const auto whole = value->ScaledRounded(0);
    // A value is whole only if rounding leaves it unchanged. For example, 100.5 rounds to 100,
    // which differs from 100.5, so it is rejected, and the lower bound then applies to the whole
    // number.
    if (!whole || base::ExactDecimal::FromInteger(*whole) != *value || *whole < option.Lower()) return std::nullopt;
    return value;
}

}  // namespace

std::string SettingsFilePath(std::string_view executableFolder) {
    std::string path(executableFolder);
    path += "\\Zorvek.ini";
    return path;
}

void LoadOptionValues(RunRequest& options, const std::function<std::string(std::string_view key)>& readValue,
                      const base::NumberFormat& format) {
    // The defaults are set first, so a missing or rejected text leaves its option at the default.
    options.digits = kDefaultDigits;
    options.first = kDefaultFirst;
    options.step = kDefaultStep;
    const NumberOption& len = Option(OptionId::Digits);
    const NumberOption& start = Option(OptionId::First);
    const NumberOption& pitch = Option(OptionId::Step);
    if (const auto value = AcceptedValue(readValue(len.Key), format, len)) {
        // len takes the rounded 16-bit value, and start and pitch take the four-place fixed point.
        // Being accepted already keeps each within its target's range.
        options.digits = Int16FromDecimal(*value);
    }
    if (const auto value = AcceptedValue(readValue(start.Key), format, start)) {
        options.first = FixedPointFromDecimal(*value);
    }
    if (const auto value = AcceptedValue(readValue(pitch.Key), format, pitch)) {
        options.step = FixedPointFromDecimal(*value);
    }
}

std::vector<OptionText> OptionTexts(const RunRequest& options, std::string_view decimalSeparator) {
    return {
        {Option(OptionId::Digits).Key.data(), std::to_string(options.digits)},
        {Option(OptionId::First).Key.data(), base::FixedPointText(options.first, decimalSeparator)},
        {Option(OptionId::Step).Key.data(), base::FixedPointText(options.step, decimalSeparator)},
    };
}

}  // namespace settings
