#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/NumericText.h"

namespace ui {

// The decisions behind the window's field checks, over the fields' texts. The window moves
// the focus and shows the message; these say which field, which message and which bound.

// Field message codes the window uses.
inline constexpr int32_t kCodeEmpty = 1;
inline constexpr int32_t kCodeNotNumeric = 2;
inline constexpr int32_t kCodeNotFound = 7;
inline constexpr int32_t kCodeBelowLower = 10;
inline constexpr int32_t kCodeAboveUpper = 11;
// A number with a fraction in a field that takes whole numbers only (the first number and
// the increment).
inline constexpr int32_t kCodeNotWhole = 20;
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
    int32_t Code = 0;
    std::string_view BoundText = kNoBound;
    friend bool operator==(const FieldComplaint&, const FieldComplaint&) = default;
};

struct NumberFieldTexts {
    std::string_view Digits, First, Step;  // already trimmed
};

// What the add, remove and save buttons find wrong with the three number fields: the first
// empty one (code 1), else the first that is not numeric (2), else the first outside its
// bounds (10 below, 11 above, the lower bound tested first) or, for the first number and
// the increment, with a fraction (20). None when all three pass.
std::optional<FieldComplaint> NumberFieldsComplaint(const NumberFieldTexts& texts, const base::NumberFormat& format);

// Enter in a number field: stay silently when the text is not numeric, complain when it
// lies outside the field's bounds or has a fraction where only whole numbers are taken,
// else move on.
enum class EnterAction { Stay, Complain, MoveOn };
struct EnterOutcome {
    EnterAction Action = EnterAction::Stay;
    int32_t Code = 0;
    std::string_view BoundText = kNoBound;
    friend bool operator==(const EnterOutcome&, const EnterOutcome&) = default;
};
EnterOutcome NumberFieldEnter(int field, std::string_view text, const base::NumberFormat& format);

// A character typed into a number field (a UTF-16 unit) that the field refuses, with the
// message that says why: a decimal point (the locale's separator, or '.') gets the whole-number
// message (20), any other character that is not a digit the not-a-number one (2). None for
// digits and control characters (editing keys, Ctrl+V), which go on to the box.
std::optional<int32_t> TypedCharacterComplaint(uint16_t character, std::string_view decimalSeparator);

}  // namespace ui
