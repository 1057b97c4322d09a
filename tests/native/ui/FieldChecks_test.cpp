/*
 * Tests the dialog's checks on the three number fields: NumberFieldsComplaint for all fields
 * together, NumberFieldEnter for Enter pressed in one field, and TypedCharacterComplaint for each
 * typed character. Describe shows a complaint as the field, the problem's number and the bound
 * text, so an expectation reads like "digits 11 18". Numbers are read in the point format unless a
 * test passes the comma format.
 */
#include "ui/FieldChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/MainDialogLayout.h"

using namespace ui;

namespace {

const base::NumberFormat kPoint{".", ","};

// Names the three number fields for trace messages; any other control is shown by its number.
std::string FieldName(int id) {
    switch (id) {
        case ui::IDC_DIGITS:
            return "digits";
        case ui::IDC_FIRST:
            return "first";
        case ui::IDC_STEP:
            return "step";
        default:
            return std::to_string(id);
    }
}

// The problem is shown as its underlying number; in the cases 10 and 11 come with the lower bound
// 1 and an upper bound, and 20 with a fraction.
std::string Describe(const std::optional<ui::FieldComplaint>& complaint) {
    if (!complaint) return "pass";
    return FieldName(complaint->Field) + " " + std::to_string(static_cast<int>(complaint->Problem)) + " " +
           std::string(complaint->BoundText);
}

// A field is empty, then unreadable, then out of range, then fractional, and each kind of check
// runs over every field before the next kind. So "0", "x", "0" reports first as unreadable before
// any range check. Text beyond the decimal is judged by its sign: "1e400" is above the upper bound
// and "1e-400" below the lower.
TEST(NumberFieldsComplaint, EmptyBeforeNumericBeforeRangeLowerBeforeUpper) {
    struct Case {
        const char *len, *start, *pitch;
        const char* expected;
    };
    const Case cases[] = {
        {"5", "100", "100", "pass"},
        // Every empty check comes before the first numeric check.
        {"", "x", "100", "digits 1 0"},
        {"x", "", "100", "first 1 0"},
        {"x", "y", "", "step 1 0"},
        {"x", "1", "y", "digits 2 0"},
        {"5", "1", "y", "step 2 0"},
        // Range checks in field order, and only once every field is numeric.
        {"0", "x", "0", "first 2 0"},
        {"0", "0", "0", "digits 10 1"},
        {"5", "0", "0", "first 10 1"},
        {"19", "1", "1", "digits 11 18"},
        {"18", "100000", "100001", "step 11 100000"},
        {"1", "1", "1", "pass"},
        // The digit count is rounded to a whole number, halves to even; the others are exact.
        {".5", "1", "1", "digits 10 1"},
        {"1.5", "1", "1", "pass"},
        {"18.5", "1", "1", "pass"},
        {"18.51", "1", "1", "digits 11 18"},
        {"5", "0.9999", "1", "first 10 1"},
        {"5", "100000.0001", "1", "first 11 100000"},
        // The first number and the increment are whole numbers: a fraction is refused once
        // the value lies within the bounds, field by field.
        {"5", "1.5", "1", "first 20 0"},
        {"5", "7.25", "0", "first 20 0"},
        {"5", "1", "0.00001", "step 10 1"},
        {"5", "1", "99999.5", "step 20 0"},
        {"5", "100.0", "1e2", "pass"},
        {"2.5", "1.5", "1", "first 20 0"},
        // Pasted texts the digits-only style lets through.
        {"-1", "1", "1", "digits 10 1"},
        {"5", "-5", "1", "first 10 1"},
        {"5", "1e3", "1,000", "pass"},
        {"5", "abc", "1", "first 2 0"},
        {"5", "1 2", "1", "first 2 0"},
        // Beyond the decimal or a whole number: the side of the sign, never an error.
        {"5", "1e400", "1", "first 11 100000"},
        {"5", "-1e400", "1", "first 10 1"},
        {"5", "99999999999999999999999999999999", "1", "first 11 100000"},
        {"1e30", "1", "1", "digits 11 18"},
        {"-1e30", "1", "1", "digits 10 1"},
        {"40000", "1", "1", "digits 11 18"},
        {"5", "1e-400", "1", "first 10 1"},
    };
    // The trace names the three texts so a failing case can be found among the many.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.len) + " | " + c.start + " | " + c.pitch);
        EXPECT_EQ(Describe(ui::NumberFieldsComplaint({c.len, c.start, c.pitch}, kPoint)), c.expected);
    }
}

// With ',' as the decimal separator, "1,5" is a fraction, "100.000" is 100000 and in range, and
// "100.001" is 100001 and one past the upper bound.
TEST(NumberFieldsComplaint, ReadsNumbersInTheUsersFormat) {
    const base::NumberFormat comma{",", "."};
    EXPECT_EQ(Describe(ui::NumberFieldsComplaint({"5", "1,5", "100.000"}, comma)), "first 20 0");
    EXPECT_EQ(Describe(ui::NumberFieldsComplaint({"2,5", "1,0", "100.000"}, comma)), "pass");
    EXPECT_EQ(Describe(ui::NumberFieldsComplaint({"5", "100.001", "1"}, comma)), "first 11 100000");
    EXPECT_EQ(Describe(ui::NumberFieldsComplaint({"5", "0,5", "1"}, comma)), "first 10 1");
}

// Enter checks only the field it was pressed in, against its exact value. A bound is checked
// before wholeness, so a step of "0.5" is reported as below 1, not as a fraction.
TEST(NumberFieldEnter, ComparesTheExactValueOfEveryField) {
    struct Case {
        int field;
        const char* text;
        ui::EnterOutcome expected;
    };
    // A value-initialized outcome means nothing happens: no message and no move.
    const ui::EnterOutcome stay{};
    const ui::EnterOutcome moveOn{ui::EnterAction::MoveOn};
    const Case cases[] = {
        {ui::IDC_DIGITS, "5", moveOn},
        {ui::IDC_DIGITS, "18", moveOn},
        {ui::IDC_DIGITS, "0", {ui::EnterAction::Complain, ui::FieldProblem::BelowLower, "1"}},
        {ui::IDC_DIGITS, "19", {ui::EnterAction::Complain, ui::FieldProblem::AboveUpper, "18"}},
        // Unlike the buttons, Enter does not round the digit count.
        {ui::IDC_DIGITS, "18.5", {ui::EnterAction::Complain, ui::FieldProblem::AboveUpper, "18"}},
        {ui::IDC_DIGITS, ".5", {ui::EnterAction::Complain, ui::FieldProblem::BelowLower, "1"}},
        {ui::IDC_FIRST, "100000", moveOn},
        {ui::IDC_FIRST, "100001", {ui::EnterAction::Complain, ui::FieldProblem::AboveUpper, "100000"}},
        {ui::IDC_STEP, "1", moveOn},
        {ui::IDC_STEP, "-3", {ui::EnterAction::Complain, ui::FieldProblem::BelowLower, "1"}},
        {ui::IDC_STEP, "1e400", {ui::EnterAction::Complain, ui::FieldProblem::AboveUpper, "100000"}},
        {ui::IDC_FIRST, "1.5", {ui::EnterAction::Complain, ui::FieldProblem::NotWhole, "0"}},
        {ui::IDC_STEP, "0.5", {ui::EnterAction::Complain, ui::FieldProblem::BelowLower, "1"}},
        {ui::IDC_STEP, "2.0", moveOn},
        // Empty or not a number: no message, no move.
        {ui::IDC_FIRST, "", stay},
        {ui::IDC_FIRST, "abc", stay},
        {ui::IDC_STEP, "1-", stay},
        // Not a number field.
        {ui::IDC_PATH, "5", stay},
        {ui::IDC_ADD, "5", stay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldName(c.field) + " " + c.text);
        EXPECT_EQ(ui::NumberFieldEnter(c.field, c.text, kPoint), c.expected);
    }
}

// Digits and the listed control codes pass. Either separator typed, the user's or '.' when ',' is
// the separator, is refused as a fraction. A ',' under the point format, a sign, a letter, a space
// or the full-width digit 0xFF11 is refused as not numeric.
TEST(TypedCharacterComplaint, DigitsAndEditingKeysPassEveryOtherCharacterIsRefusedWithItsReason) {
    struct Case {
        uint16_t character;
        const char* separator;
        std::optional<ui::FieldProblem> expected;
    };
    const Case cases[] = {
        {'0', ".", std::nullopt},
        {'9', ".", std::nullopt},
        {'\b', ".", std::nullopt},
        {0x16, ".", std::nullopt},
        {0x7F, ".", std::nullopt},
        {'.', ".", ui::FieldProblem::NotWhole},
        {',', ",", ui::FieldProblem::NotWhole},
        {'.', ",", ui::FieldProblem::NotWhole},
        {',', ".", ui::FieldProblem::NotNumeric},
        {'-', ".", ui::FieldProblem::NotNumeric},
        {'a', ".", ui::FieldProblem::NotNumeric},
        {' ', ".", ui::FieldProblem::NotNumeric},
        {0xFF11, ".", ui::FieldProblem::NotNumeric},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::TypedCharacterComplaint(c.character, c.separator), c.expected) << c.character;
    }
}

}  // namespace
