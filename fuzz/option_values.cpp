// The settings file's values, as LoadOptions converts them, from arbitrary texts: loading
// raises nothing but the overflow error, asks for the keys in order, leaves every setting
// in its accepted range, agrees with the window's conversions of the same texts, and what
// a save writes loads back as the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Formats.h"
#include "FuzzCheck.h"
#include "base/ErrorRecord.h"
#include "settings/OptionValues.h"
#include "settings/RunRequest.h"

namespace {

constexpr int64_t kMaxNumber = 100000 * base::FixedPoint::kScale;
const char* const kKeys[] = {"len", "start", "pitch"};

struct Loaded {
    int16_t len;
    base::FixedPoint start, pitch;
    int32_t error;                   // the raised error's number, or 0
    std::vector<std::string> asked;  // the keys read, in order
};

Loaded Load(const std::vector<std::string>& texts, const base::NumberFormat& format) {
    Loaded loaded{};
    settings::RunRequest options;
    options.digits = 77;
    options.first = options.step = base::FixedPoint::FromWhole(77);
    try {
        settings::LoadOptionValues(
            options,
            [&](std::string_view key) {
                loaded.asked.emplace_back(key);
                for (size_t i = 0; i < 3; ++i) {
                    if (key == kKeys[i]) return texts[i];
                }
                return std::string();
            },
            format);
    } catch (const base::RaisedError& error) {
        loaded.error = error.Record().Number;
    }
    loaded.len = options.digits;
    loaded.start = options.first;
    loaded.pitch = options.step;
    return loaded;
}

// The window's conversion of a number text: the value, or the error it raises.
template <class Convert>
auto Converted(Convert convert, int32_t& error) -> decltype(convert()) {
    error = 0;
    try {
        return convert();
    } catch (const base::RaisedError& raised) {
        error = raised.Record().Number;
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const base::NumberFormat& format = FuzzFormat(data[0]);
    // The texts of len, start and pitch, one a line.
    std::vector<std::string> texts(3);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t i = 0; i < 3 && !rest.empty(); ++i) {
        const size_t end = rest.find('\n');
        texts[i] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }

    const Loaded loaded = Load(texts, format);
    FUZZ_CHECK(loaded.error == 0 || loaded.error == base::kErrOverflow);
    FUZZ_CHECK(loaded.asked.size() <= 3);
    for (size_t i = 0; i < loaded.asked.size(); ++i) FUZZ_CHECK(loaded.asked[i] == kKeys[i]);
    FUZZ_CHECK(loaded.error != 0 || loaded.asked.size() == 3);
    FUZZ_CHECK(loaded.len >= 0 && loaded.len <= 18);
    FUZZ_CHECK(loaded.start.TenThousandths >= 0 && loaded.start.TenThousandths <= kMaxNumber);
    FUZZ_CHECK(loaded.pitch.TenThousandths >= 0 && loaded.pitch.TenThousandths <= kMaxNumber);

    // Each key read is taken as the window's conversion takes its text, or keeps its default
    // when that text is no number, or when its value lies outside the range.
    const base::FixedPoint values[] = {base::FixedPoint::FromWhole(loaded.len), loaded.start, loaded.pitch};
    const base::FixedPoint defaults[] = {base::FixedPoint::FromWhole(settings::kDefaultDigits), settings::kDefaultFirst,
                                         settings::kDefaultStep};
    for (size_t i = 0; i < 3; ++i) {
        int32_t error = 0;
        const base::ExactDecimal value = Converted([&] { return settings::DecimalFromText(texts[i], format); }, error);
        FUZZ_CHECK(error == 0 || error == base::kErrInvalidArgument || error == base::kErrOverflow);
        FUZZ_CHECK((error == base::kErrInvalidArgument) == !base::IsNumeric(texts[i], format));
        const bool read = i < loaded.asked.size();
        const bool failedHere = read && loaded.error != 0 && i + 1 == loaded.asked.size();
        FUZZ_CHECK(failedHere == (read && error == base::kErrOverflow));
        // The window's digit count takes any text through the same conversion: a number
        // is refused only when it rounds outside the 16-bit range.
        int32_t intError = 0;
        Converted([&] { return settings::Int16FromText(texts[i], format); }, intError);
        if (error != 0) {
            FUZZ_CHECK(intError == error);
        } else {
            const bool outside =
                value > base::ExactDecimal::FromInteger(32767) || value < base::ExactDecimal::FromInteger(-32768);
            FUZZ_CHECK(intError == 0 || (intError == base::kErrOverflow && outside));
        }
        const int64_t maximum = i == 0 ? 18 : 100000;
        // The first number and the increment are whole numbers: a fraction is out of range.
        const auto whole = value.ScaledRounded(0);
        const bool wholeEnough = i == 0 || (whole && base::ExactDecimal::FromInteger(*whole) == value);
        const bool accepted = read && error == 0 && wholeEnough && value > base::ExactDecimal::FromInteger(0) &&
                              value <= base::ExactDecimal::FromInteger(maximum);
        if (!accepted) {
            FUZZ_CHECK(values[i] == defaults[i]);
        } else if (i == 0) {
            const int16_t len = Converted([&] { return settings::Int16FromText(texts[i], format); }, intError);
            FUZZ_CHECK(intError == 0 && len == loaded.len);
        } else {
            int32_t fixedError = 0;
            const base::FixedPoint number =
                Converted([&] { return settings::FixedPointFromText(texts[i], format); }, fixedError);
            FUZZ_CHECK(fixedError == 0 && number == values[i]);
        }
    }

    // What a save writes loads back: the same values, except that a value rounded down to 0
    // is no longer accepted and gives way to the default.
    settings::RunRequest options;
    options.digits = loaded.len;
    options.first = loaded.start;
    options.step = loaded.pitch;
    std::vector<std::string> saved;
    for (const auto& option : settings::OptionTexts(options, format.DecimalSeparator)) saved.push_back(option.Text);
    const Loaded again = Load(saved, format);
    FUZZ_CHECK(again.error == 0);
    FUZZ_CHECK(again.len == (loaded.len > 0 ? loaded.len : settings::kDefaultDigits));
    FUZZ_CHECK(again.start == (loaded.start.TenThousandths > 0 ? loaded.start : settings::kDefaultFirst));
    FUZZ_CHECK(again.pitch == (loaded.pitch.TenThousandths > 0 ? loaded.pitch : settings::kDefaultStep));
    return 0;
}
