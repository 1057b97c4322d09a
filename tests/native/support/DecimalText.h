#pragma once
// The value of an ExactDecimal as its digits, "-1.50" (the scale's places after a '.'): how
// the native tests and the fuzzers show and compare decimals. The program never writes one.
#include <array>
#include <cstdint>
#include <string>

#include "base/ExactDecimal.h"

inline std::string DecimalText(const base::ExactDecimal& value) {
    std::array<uint32_t, 3> magnitude = value.Magnitude();
    std::string digits;
    while (magnitude != std::array<uint32_t, 3>{} || static_cast<int>(digits.size()) <= value.Scale()) {
        uint64_t remainder = 0;
        for (int word = 2; word >= 0; --word) {
            const uint64_t dividend = remainder << 32 | magnitude[word];
            magnitude[word] = static_cast<uint32_t>(dividend / 10);
            remainder = dividend % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    if (value.Scale() > 0) digits.insert(digits.end() - value.Scale(), '.');
    return value.IsNegative() ? "-" + digits : digits;
}
