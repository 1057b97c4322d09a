#include "ui/FieldChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const NumberFormat kPoint{".", ","};

std::string Describe(const std::optional<FieldComplaint>& complaint) {
    if (!complaint) return "pass";
    return std::string(complaint->Field) + " " + std::to_string(complaint->Code) + " " +
           std::string(complaint->BoundText);
}

TEST(NumberFieldsComplaint, EmptyBeforeNumericBeforeRangeLowerBeforeUpper) {
    struct Case {
        const char *len, *start, *pitch;
        const char* expected;
    };
    const Case cases[] = {
        {"5", "100", "100", "pass"},
        // Every empty check comes before the first numeric check.
        {"", "x", "100", "txtLen 1 0"},
        {"x", "", "100", "txtStart 1 0"},
        {"x", "y", "", "txtPitch 1 0"},
        {"x", "1", "y", "txtLen 2 0"},
        {"5", "1", "y", "txtPitch 2 0"},
        // Range checks in field order, and only once every field is numeric.
        {"0", "x", "0", "txtStart 2 0"},
        {"0", "0", "0", "txtLen 10 1"},
        {"5", "0", "0", "txtStart 10 1"},
        {"19", "1", "1", "txtLen 11 18"},
        {"18", "100000", "100001", "txtPitch 11 100000"},
        {"1", "1", "1", "pass"},
        // The digit count is rounded to a whole number, halves to even; the others are exact.
        {".5", "1", "1", "txtLen 10 1"},
        {"1.5", "1", "1", "pass"},
        {"18.5", "1", "1", "pass"},
        {"18.51", "1", "1", "txtLen 11 18"},
        {"5", "0.9999", "1", "txtStart 10 1"},
        {"5", "100000.0001", "1", "txtStart 11 100000"},
        // The first number and the increment are whole numbers: a fraction is refused once
        // the value lies within the bounds, field by field.
        {"5", "1.5", "1", "txtStart 20 0"},
        {"5", "7.25", "0", "txtStart 20 0"},
        {"5", "1", "0.00001", "txtPitch 10 1"},
        {"5", "1", "99999.5", "txtPitch 20 0"},
        {"5", "100.0", "1e2", "pass"},
        {"2.5", "1.5", "1", "txtStart 20 0"},
        // Pasted texts the digits-only style lets through.
        {"-1", "1", "1", "txtLen 10 1"},
        {"5", "-5", "1", "txtStart 10 1"},
        {"5", "1e3", "1,000", "pass"},
        {"5", "abc", "1", "txtStart 2 0"},
        {"5", "1 2", "1", "txtStart 2 0"},
        // Beyond the decimal or a whole number: the side of the sign, never an error.
        {"5", "1e400", "1", "txtStart 11 100000"},
        {"5", "-1e400", "1", "txtStart 10 1"},
        {"5", "99999999999999999999999999999999", "1", "txtStart 11 100000"},
        {"1e30", "1", "1", "txtLen 11 18"},
        {"-1e30", "1", "1", "txtLen 10 1"},
        {"40000", "1", "1", "txtLen 11 18"},
        {"5", "1e-400", "1", "txtStart 10 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.len) + " | " + c.start + " | " + c.pitch);
        EXPECT_EQ(Describe(NumberFieldsComplaint({c.len, c.start, c.pitch}, kPoint)), c.expected);
    }
}

TEST(NumberFieldsComplaint, ReadsNumbersInTheUsersFormat) {
    const NumberFormat comma{",", "."};
    EXPECT_EQ(Describe(NumberFieldsComplaint({"5", "1,5", "100.000"}, comma)), "txtStart 20 0");
    EXPECT_EQ(Describe(NumberFieldsComplaint({"2,5", "1,0", "100.000"}, comma)), "pass");
    EXPECT_EQ(Describe(NumberFieldsComplaint({"5", "100.001", "1"}, comma)), "txtStart 11 100000");
    EXPECT_EQ(Describe(NumberFieldsComplaint({"5", "0,5", "1"}, comma)), "txtStart 10 1");
}

TEST(NumberFieldEnter, ComparesTheExactValueOfEveryField) {
    struct Case {
        const char* field;
        const char* text;
        EnterOutcome expected;
    };
    const EnterOutcome stay{};
    const EnterOutcome moveOn{EnterAction::MoveOn};
    const Case cases[] = {
        {"txtLen", "5", moveOn},
        {"txtLen", "18", moveOn},
        {"txtLen", "0", {EnterAction::Complain, 10, "1"}},
        {"txtLen", "19", {EnterAction::Complain, 11, "18"}},
        // Unlike the buttons, Enter does not round the digit count.
        {"txtLen", "18.5", {EnterAction::Complain, 11, "18"}},
        {"txtLen", ".5", {EnterAction::Complain, 10, "1"}},
        {"txtStart", "100000", moveOn},
        {"txtStart", "100001", {EnterAction::Complain, 11, "100000"}},
        {"txtPitch", "1", moveOn},
        {"txtPitch", "-3", {EnterAction::Complain, 10, "1"}},
        {"txtPitch", "1e400", {EnterAction::Complain, 11, "100000"}},
        {"txtStart", "1.5", {EnterAction::Complain, 20, "0"}},
        {"txtPitch", "0.5", {EnterAction::Complain, 10, "1"}},
        {"txtPitch", "2.0", moveOn},
        // Empty or not a number: no message, no move.
        {"txtStart", "", stay},
        {"txtStart", "abc", stay},
        {"txtPitch", "1-", stay},
        // Not a number field.
        {"txtFile", "5", stay},
        {"cmdFunc", "5", stay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        EXPECT_EQ(NumberFieldEnter(c.field, c.text, kPoint), c.expected);
    }
}

TEST(TypedCharacterComplaint, DigitsAndEditingKeysPassEveryOtherCharacterIsRefusedWithItsReason) {
    struct Case {
        uint16_t character;
        const char* separator;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {'0', ".", std::nullopt},       {'9', ".", std::nullopt},    {'\b', ".", std::nullopt},
        {0x16, ".", std::nullopt},      {0x7F, ".", std::nullopt},   {'.', ".", kCodeNotWhole},
        {',', ",", kCodeNotWhole},      {'.', ",", kCodeNotWhole},   {',', ".", kCodeNotNumeric},
        {'-', ".", kCodeNotNumeric},    {'a', ".", kCodeNotNumeric}, {' ', ".", kCodeNotNumeric},
        {0xFF11, ".", kCodeNotNumeric},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedCharacterComplaint(c.character, c.separator), c.expected) << c.character;
    }
}

}  // namespace
