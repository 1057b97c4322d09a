#include "base/FixedPoint.h"

namespace base {

std::string FixedPointText(FixedPoint value, std::string_view decimalSeparator) {
    const bool negative = value.TenThousandths < 0;
    // Work on the unsigned magnitude so that the most negative value has a text too.
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value.TenThousandths) : static_cast<uint64_t>(value.TenThousandths);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / FixedPoint::kScale);
    uint64_t fraction = magnitude % FixedPoint::kScale;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction + FixedPoint::kScale).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += decimalSeparator;
        text += digits;
    }
    return text;
}

}  // namespace base
