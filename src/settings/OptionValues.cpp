#include "settings/OptionValues.h"

#include <limits>

#include "base/ErrorRecord.h"
#include "settings/RunRequest.h"

ExactDecimal DecimalFromText(std::string_view text, const NumberFormat& format) {
    const auto parts = ParseNumericText(text, format);
    if (!parts) RaiseInvalidArgument();
    const auto value = ExactDecimal::FromParts(*parts);
    if (!value) RaiseOverflow();
    return *value;
}

int16_t Int16FromDecimal(const ExactDecimal& value) {
    const auto rounded = value.ScaledRounded(0);
    if (!rounded || *rounded < std::numeric_limits<int16_t>::min() || *rounded > std::numeric_limits<int16_t>::max()) {
        RaiseOverflow();
    }
    return static_cast<int16_t>(*rounded);
}

int16_t Int16FromText(std::string_view text, const NumberFormat& format) {
    return Int16FromDecimal(DecimalFromText(text, format));
}

FixedPoint FixedPointFromDecimal(const ExactDecimal& value) {
    const auto tenThousandths = value.ScaledRounded(4);
    if (!tenThousandths) RaiseOverflow();
    return {*tenThousandths};
}

FixedPoint FixedPointFromText(std::string_view text, const NumberFormat& format) {
    return FixedPointFromDecimal(DecimalFromText(text, format));
}

namespace mainProc {

namespace {

// The decimal value of a settings text when the option takes it: for the digit count any
// value in 0 < v <= 18, for the first number and the increment a whole number from 1 to
// 100000. The bounds are tested on the exact value, before any rounding. Raises overflow
// for a numeric text that is too large for the decimal.
std::optional<ExactDecimal> AcceptedValue(const std::string& text, const NumberFormat& format,
                                          const NumberOption& option) {
    const auto parts = ParseNumericText(text, format);
    if (!parts) return std::nullopt;
    const auto value = ExactDecimal::FromParts(*parts);
    if (!value) RaiseOverflow();
    if (*value <= ExactDecimal::FromInteger(0) || *value > ExactDecimal::FromInteger(option.Upper())) {
        return std::nullopt;
    }
    if (option.Rounds) return value;
    const auto whole = value->ScaledRounded(0);
    if (!whole || ExactDecimal::FromInteger(*whole) != *value || *whole < option.Lower()) return std::nullopt;
    return value;
}

}  // namespace

std::string SettingsFilePath(std::string_view executableFolder) {
    std::string path(executableFolder);
    path += "\\Zorvek.ini";
    return path;
}

void LoadOptionValues(RunRequest& options, const std::function<std::string(std::string_view key)>& readValue,
                      const NumberFormat& format) {
    options.digits = kDefaultDigits;
    options.first = kDefaultFirst;
    options.step = kDefaultStep;
    const NumberOption& len = Option(OptionId::Digits);
    const NumberOption& start = Option(OptionId::First);
    const NumberOption& pitch = Option(OptionId::Step);
    if (const auto value = AcceptedValue(readValue(len.Key), format, len)) {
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
        {Option(OptionId::First).Key.data(), FixedPointText(options.first, decimalSeparator)},
        {Option(OptionId::Step).Key.data(), FixedPointText(options.step, decimalSeparator)},
    };
}

}  // namespace mainProc
