#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/NumericText.h"
#include "ui/FieldMessages.h"

namespace ui {

// The decisions behind the window's field checks, over the fields' texts. The window moves
// the focus and shows the message; these say which field, which message and which bound.

inline constexpr std::string_view kNoBound = "0";

// The composed path lines: kComposedBefore, the field's tooltip, then one of the endings.
inline constexpr std::string_view kComposedBefore = "指定された";
inline constexpr std::string_view kReadOnlyAfter = "は、読み取り専用です。";
inline constexpr std::string_view kFolderAfter = "は、フォルダです。";
inline constexpr std::string_view kWildcardAfter = "には「*」や「?」を使えません。";
// After the digit-count message box, on the digit-count field's tooltip.
inline constexpr std::string_view kDigitCountShortAfter = "が足りません。桁数を増やしてください。";

struct FieldComplaint {
    int Field = 0;  // IDC_DIGITS, IDC_FIRST or IDC_STEP
    FieldProblem Problem{};
    std::string_view BoundText = kNoBound;
    friend bool operator==(const FieldComplaint&, const FieldComplaint&) = default;
};

struct NumberFieldTexts {
    std::string_view Digits, First, Step;  // already trimmed
};

// What the add, remove and save buttons find wrong with the three number fields: the first
// empty one, else the first that is not numeric, else the first outside its bounds (the lower
// bound tested first) or, for the first number and the increment, with a fraction. None when
// all three pass.
std::optional<FieldComplaint> NumberFieldsComplaint(const NumberFieldTexts& texts, const base::NumberFormat& format);

// Enter in a number field: stay silently when the text is not numeric, complain when it
// lies outside the field's bounds or has a fraction where only whole numbers are taken,
// else move on.
enum class EnterAction { Stay, Complain, MoveOn };
struct EnterOutcome {
    EnterAction Action = EnterAction::Stay;
    FieldProblem Problem{};
    std::string_view BoundText = kNoBound;
    friend bool operator==(const EnterOutcome&, const EnterOutcome&) = default;
};
EnterOutcome NumberFieldEnter(int field, std::string_view text, const base::NumberFormat& format);

// A character typed into a number field (a UTF-16 unit) that the field refuses, with the
// message that says why: a decimal point (the locale's separator, or '.') gets the whole-number
// message, any other character that is not a digit the not-a-number one. None for
// digits and control characters (editing keys, Ctrl+V), which go on to the box.
std::optional<FieldProblem> TypedCharacterComplaint(uint16_t character, std::string_view decimalSeparator);

}  // namespace ui
