#include "ui/FieldChecks.h"

#include <array>

#include "base/ExactDecimal.h"
#include "settings/OptionTable.h"
#include "ui/MainDialogLayout.h"

namespace {

struct FieldBounds {
    int Field;  // the control id
    int64_t Lower, Upper;
    std::string_view LowerText, UpperText;
    bool ButtonsRound;  // the buttons compare the value rounded to a whole number
    bool WholeOnly;     // a value with a fraction is refused
};

constexpr FieldBounds BoundsFor(int field, mainProc::OptionId id) {
    const mainProc::NumberOption& option = mainProc::Option(id);
    return {field, option.Lower(), option.Upper(), option.LowerText, option.UpperText, option.Rounds, !option.Rounds};
}

constexpr std::array<FieldBounds, 3> kNumberFields{{
    BoundsFor(IDC_DIGITS, mainProc::OptionId::Digits),
    BoundsFor(IDC_FIRST, mainProc::OptionId::First),
    BoundsFor(IDC_STEP, mainProc::OptionId::Step),
}};

enum class Side { Below, Within, Above };

template <typename T>
Side SideOf(const T& value, const T& lower, const T& upper) {
    if (value < lower) return Side::Below;
    if (upper < value) return Side::Above;
    return Side::Within;
}

// Where a numeric text lies against the field's bounds. A value too large for the decimal
// or, rounded, for an integer lies beyond every bound on the side of its sign, so a pasted
// 1e400 is too large instead of an error.
Side SideOfText(const NumberParts& parts, const FieldBounds& bounds, bool rounded) {
    const Side beyond = parts.Negative ? Side::Below : Side::Above;
    const auto value = ExactDecimal::FromParts(parts);
    if (!value) return beyond;
    if (!rounded) {
        return SideOf(*value, ExactDecimal::FromInteger(bounds.Lower), ExactDecimal::FromInteger(bounds.Upper));
    }
    const auto whole = value->ScaledRounded(0);
    if (!whole) return beyond;
    return SideOf(*whole, bounds.Lower, bounds.Upper);
}

// A value with a fraction in a field that takes whole numbers only. Checked after the
// bounds, so that 0.5 is still "1 or more"; a value beyond every bound never gets here.
bool HasFraction(const NumberParts& parts, const FieldBounds& bounds) {
    if (!bounds.WholeOnly) return false;
    const auto value = ExactDecimal::FromParts(parts);
    if (!value) return false;
    const auto whole = value->ScaledRounded(0);
    return !whole || ExactDecimal::FromInteger(*whole) != *value;
}

const FieldBounds* BoundsOf(int field) {
    for (const FieldBounds& bounds : kNumberFields) {
        if (bounds.Field == field) return &bounds;
    }
    return nullptr;
}

}  // namespace

std::optional<int32_t> TypedCharacterComplaint(uint16_t character, std::string_view decimalSeparator) {
    constexpr uint16_t kFirstPrintable = 0x20, kDeleteCharacter = 0x7F;
    if (character < kFirstPrintable || character == kDeleteCharacter) return std::nullopt;
    if (character >= '0' && character <= '9') return std::nullopt;
    const bool separator = character == '.' || (decimalSeparator.size() == 1 &&
                                                character == static_cast<unsigned char>(decimalSeparator.front()));
    return separator ? kCodeNotWhole : kCodeNotNumeric;
}

std::optional<FieldComplaint> NumberFieldsComplaint(const NumberFieldTexts& texts, const NumberFormat& format) {
    const std::array<std::string_view, 3> values{texts.Len, texts.Start, texts.Pitch};
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].empty()) return FieldComplaint{kNumberFields[i].Field, kCodeEmpty};
    }
    std::array<NumberParts, 3> parts;
    for (size_t i = 0; i < values.size(); ++i) {
        auto parsed = ParseNumericText(values[i], format);
        if (!parsed) return FieldComplaint{kNumberFields[i].Field, kCodeNotNumeric};
        parts[i] = std::move(*parsed);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const FieldBounds& bounds = kNumberFields[i];
        switch (SideOfText(parts[i], bounds, bounds.ButtonsRound)) {
            case Side::Below:
                return FieldComplaint{bounds.Field, kCodeBelowLower, bounds.LowerText};
            case Side::Above:
                return FieldComplaint{bounds.Field, kCodeAboveUpper, bounds.UpperText};
            case Side::Within:
                break;
        }
        if (HasFraction(parts[i], bounds)) return FieldComplaint{bounds.Field, kCodeNotWhole};
    }
    return std::nullopt;
}

// Enter compares the exact value for every field, the digit count included.
EnterOutcome NumberFieldEnter(int field, std::string_view text, const NumberFormat& format) {
    const FieldBounds* bounds = BoundsOf(field);
    if (bounds == nullptr) return {};
    const auto parts = ParseNumericText(text, format);
    if (!parts) return {};
    switch (SideOfText(*parts, *bounds, false)) {
        case Side::Below:
            return {EnterAction::Complain, kCodeBelowLower, bounds->LowerText};
        case Side::Above:
            return {EnterAction::Complain, kCodeAboveUpper, bounds->UpperText};
        case Side::Within:
            break;
    }
    if (HasFraction(*parts, *bounds)) return {EnterAction::Complain, kCodeNotWhole};
    return {EnterAction::MoveOn};
}
