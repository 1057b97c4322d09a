#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/FixedPoint.h"

namespace settings {

// The three number options: their keys in the settings file, defaults and bounds, in one
// table that the settings file and the window's field checks both read.

enum class OptionId { Digits, First, Step };

struct NumberOption {
    OptionId Id;
    std::string_view Key;  // in the settings file
    int64_t Default;
    // The bounds as the field messages show them. The first number and the increment are
    // whole numbers from the lower bound to the upper, in the window and the settings file
    // alike, so that no run repeats a number or steps unevenly.
    std::string_view LowerText, UpperText;
    // The digit count rounds a value with a fraction to a whole number: the buttons compare
    // it rounded, the settings file takes any value above 0 up to the upper bound.
    bool Rounds;

    constexpr int64_t Lower() const { return WholeOf(LowerText); }
    constexpr int64_t Upper() const { return WholeOf(UpperText); }

   private:
    static constexpr int64_t WholeOf(std::string_view digits) {
        int64_t value = 0;
        for (const char digit : digits) value = value * 10 + (digit - '0');
        return value;
    }
};

inline constexpr std::array<NumberOption, 3> kNumberOptions{{
    {OptionId::Digits, "len", 5, "1", "18", true},
    {OptionId::First, "start", 100, "1", "100000", false},
    {OptionId::Step, "pitch", 100, "1", "100000", false},
}};

constexpr const NumberOption& Option(OptionId id) { return kNumberOptions[static_cast<size_t>(id)]; }
static_assert(Option(OptionId::Digits).Id == OptionId::Digits && Option(OptionId::First).Id == OptionId::First &&
                  Option(OptionId::Step).Id == OptionId::Step,
              "the table is in the order of its ids");

inline constexpr int16_t kDefaultDigits = static_cast<int16_t>(Option(OptionId::Digits).Default);
inline constexpr base::FixedPoint kDefaultFirst = base::FixedPoint::FromWhole(Option(OptionId::First).Default);
inline constexpr base::FixedPoint kDefaultStep = base::FixedPoint::FromWhole(Option(OptionId::Step).Default);

}  // namespace settings
