#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// A signed count of ten-thousandths (four decimal places), about ±9.22e14.
struct FixedPoint {
    int64_t TenThousandths = 0;

    static constexpr int64_t kScale = 10000;
    static constexpr FixedPoint FromWhole(int64_t whole) { return {whole * kScale}; }
    friend constexpr auto operator<=>(FixedPoint, FixedPoint) = default;
};

// "-", integer digits without grouping, and only for a non-zero fraction the locale's
// decimal separator and the fraction without trailing zeros: 100, 1.5, -0.25.
std::string FixedPointText(FixedPoint value, std::string_view decimalSeparator);

}  // namespace base
