#include "ui/FieldChecks.h"

#include <array>

#include "base/ExactDecimal.h"
#include "settings/OptionTable.h"
#include "ui/MainDialogLayout.h"

namespace ui {

namespace {

struct NumberField {
    int Id;
    const settings::NumberOption& Option;
};

const std::array<NumberField, 3> kNumberFields{{
    {IDC_DIGITS, settings::Option(settings::OptionId::Digits)},
    {IDC_FIRST, settings::Option(settings::OptionId::First)},
    {IDC_STEP, settings::Option(settings::OptionId::Step)},
}};

// What is wrong with a numeric value in the field: below its lower bound (tested first) or
// above its upper one, compared exactly or, where the buttons round, rounded to a whole
// number; else a fraction where only whole numbers are taken, checked after the bounds so that
// 0.5 is still "1 or more". A value too large for the decimal or, rounded, for an integer lies
// beyond every bound on the side of its sign, so a pasted 1e400 is too large instead of an
// error.
std::optional<FieldComplaint> ValueComplaint(const NumberField& field, const base::NumberParts& parts, bool rounded) {
    const settings::NumberOption& option = field.Option;
    const FieldComplaint below{field.Id, FieldProblem::BelowLower, option.LowerText};
    const FieldComplaint above{field.Id, FieldProblem::AboveUpper, option.UpperText};
    const auto value = base::ExactDecimal::FromParts(parts);
    const auto whole = value ? value->ScaledRounded(0) : std::nullopt;
    if (!value || (rounded && !whole)) return parts.Negative ? below : above;
    const auto lower = base::ExactDecimal::FromInteger(option.Lower()),
               upper = base::ExactDecimal::FromInteger(option.Upper());
    if (rounded ? *whole < option.Lower() : *value < lower) return below;
    if (rounded ? *whole > option.Upper() : *value > upper) return above;
    if (!option.Rounds && (!whole || base::ExactDecimal::FromInteger(*whole) != *value)) {
        return FieldComplaint{field.Id, FieldProblem::NotWhole};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FieldProblem> TypedCharacterComplaint(uint16_t character, std::string_view decimalSeparator) {
    constexpr uint16_t kFirstPrintable = 0x20, kDeleteCharacter = 0x7F;
    if (character < kFirstPrintable || character == kDeleteCharacter) return std::nullopt;
    if (character >= '0' && character <= '9') return std::nullopt;
    const bool separator = character == '.' || (decimalSeparator.size() == 1 &&
                                                character == static_cast<unsigned char>(decimalSeparator.front()));
    return separator ? FieldProblem::NotWhole : FieldProblem::NotNumeric;
}

std::optional<FieldComplaint> NumberFieldsComplaint(const NumberFieldTexts& texts, const base::NumberFormat& format) {
    const std::array<std::string_view, 3> values{texts.Digits, texts.First, texts.Step};
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].empty()) return FieldComplaint{kNumberFields[i].Id, FieldProblem::Empty};
    }
    std::array<base::NumberParts, 3> parts;
    for (size_t i = 0; i < values.size(); ++i) {
        auto parsed = base::ParseNumericText(values[i], format);
        if (!parsed) return FieldComplaint{kNumberFields[i].Id, FieldProblem::NotNumeric};
        parts[i] = std::move(*parsed);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const NumberField& field = kNumberFields[i];
        if (auto complaint = ValueComplaint(field, parts[i], field.Option.Rounds)) return complaint;
    }
    return std::nullopt;
}

// Enter compares the exact value for every field, the digit count included.
EnterOutcome NumberFieldEnter(int field, std::string_view text, const base::NumberFormat& format) {
    for (const NumberField& number : kNumberFields) {
        if (number.Id != field) continue;
        const auto parts = base::ParseNumericText(text, format);
        if (!parts) return {};
        const auto complaint = ValueComplaint(number, *parts, false);
        if (!complaint) return {EnterAction::MoveOn};
        return {EnterAction::Complain, complaint->Problem, complaint->BoundText};
    }
    return {};
}

}  // namespace ui
