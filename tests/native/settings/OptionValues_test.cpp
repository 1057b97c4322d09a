/*
 * Tests the number conversions behind the run options and the loading and saving of those options
 * under the keys len, start and pitch. Load runs LoadOptionValues against a map acting as the
 * settings file and captures the error number raised, so a case sees both the values taken and
 * where loading stopped. The conversion tests fix which texts raise invalid argument, which
 * overflow, and how halves round. The option tests fix the accepted ranges and show that each
 * refused value leaves the default, while an overflow stops the loading with the later keys
 * unread.
 */
#include "settings/OptionValues.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "native/support/DecimalText.h"
#include "settings/RunRequest.h"
#include "support/ErrorNumberOf.h"

namespace {

const base::NumberFormat kPoint{".", ","};
const base::NumberFormat kComma{",", "."};

// The three loaded values and the error number, compared as one so a single EXPECT_EQ covers a
// case; operator<< prints the fixed points with '.' whatever format was loaded.
struct Loaded {
    int16_t len;
    base::FixedPoint start;
    base::FixedPoint pitch;
    int32_t error;
    friend bool operator==(const Loaded&, const Loaded&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Loaded& l) {
        return out << "len " << l.len << ", start " << base::FixedPointText(l.start, ".") << ", pitch "
                   << base::FixedPointText(l.pitch, ".") << ", error " << l.error;
    }
};

// Loads from a settings file given as its keys; a missing key reads as the empty text.
Loaded Load(const std::map<std::string, std::string, std::less<>>& file, const base::NumberFormat& format = kPoint) {
    // Values held before the load must not leak into it.
    settings::RunRequest options;
    // 77 differs from every default (5 for len, 100 for start and pitch), so a refused key that
    // kept the earlier value would show 77 instead of the default the cases expect.
    options.digits = 77;
    options.first = options.step = base::FixedPoint::FromWhole(77);
    // Yields the error number the load raised, 0 when it finished; the values returned are those
    // set before it stopped.
    const int32_t error = ErrorNumberOf([&] {
        settings::LoadOptionValues(
            options,
            [&](std::string_view key) {
                const auto found = file.find(key);
                // A missing key reads as an empty text, which is refused like any unreadable text,
                // so the default stays.
                return found == file.end() ? std::string() : found->second;
            },
            format);
    });
    return {options.digits, options.first, options.step, error};
}

// FixedPoint counts ten-thousandths: Fixed(10002) is 1.0002 and Fixed(15000) is 1.5.
base::FixedPoint Fixed(int64_t tenThousandths) { return {tenThousandths}; }
const base::FixedPoint k100 = base::FixedPoint::FromWhole(100);

}  // namespace

// Each conversion overflows only beyond its own target. "32767.5" rounds to 32768 and overflows
// int16, while "-32768.5" rounds to the even -32768 and fits. "922337203685477.58075" fits the
// decimal, but at four places it rounds up to .5808, one past the largest 64-bit count of
// ten-thousandths.
TEST(NumberConversions, RaiseInvalidArgumentForTextAndOverflowBeyondTheTarget) {
    struct Case {
        const char* text;
        int32_t decimalError;
        int32_t int16Error;
        int32_t fixedError;
    } cases[] = {
        {"abc", base::kErrInvalidArgument, base::kErrInvalidArgument, base::kErrInvalidArgument},
        {"", base::kErrInvalidArgument, base::kErrInvalidArgument, base::kErrInvalidArgument},
        {"1e29", base::kErrOverflow, base::kErrOverflow, base::kErrOverflow},
        {"-1e29", base::kErrOverflow, base::kErrOverflow, base::kErrOverflow},
        {"32767.5", 0, base::kErrOverflow, 0},
        {"-32768.5", 0, 0, 0},
        {"-32769", 0, base::kErrOverflow, 0},
        {"922337203685477.58075", 0, base::kErrOverflow, base::kErrOverflow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorNumberOf([&] { settings::DecimalFromText(c.text, kPoint); }), c.decimalError) << c.text;
        EXPECT_EQ(ErrorNumberOf([&] { settings::Int16FromText(c.text, kPoint); }), c.int16Error) << c.text;
        EXPECT_EQ(ErrorNumberOf([&] { settings::FixedPointFromText(c.text, kPoint); }), c.fixedError) << c.text;
    }
}

TEST(NumberConversions, RoundHalvesToEven) {
    // The surrounding blanks are trimmed, and 0.4 rounds down to the int16 limit.
    EXPECT_EQ(settings::Int16FromText(" 32767.4 ", kPoint), 32767);
    EXPECT_EQ(settings::Int16FromText("-32768.5", kPoint), -32768);
    // Halves go to the even neighbour: 4.5 gives 4, 1.00005 gives 1.0000 and 1.00015 gives 1.0002.
    EXPECT_EQ(settings::Int16FromText("4.5", kPoint), 4);
    EXPECT_EQ(settings::Int16FromText("4,5", kComma), 4);
    EXPECT_EQ(settings::FixedPointFromText("1.00005", kPoint), Fixed(10000));
    EXPECT_EQ(settings::FixedPointFromText("1.00015", kPoint), Fixed(10002));
    EXPECT_EQ(settings::FixedPointFromText("1.000150000001", kPoint), Fixed(10002));
    EXPECT_EQ(settings::FixedPointFromText("-1.00015", kPoint), Fixed(-10002));
    // The decimal keeps every digit given, so 100000.0001 reads back exactly.
    EXPECT_EQ(DecimalText(settings::DecimalFromText("100000.0001", kPoint)), "100000.0001");
}

// Each key is judged on its own: a refused value keeps its default while the others are still
// taken. len takes 2.5 as 2 and 3.5 as 4, and start and pitch take whole values from 1 to 100000.
// In the overflow cases the keys are read in the order len, start, pitch: a start of 1e30 stops
// before pitch, so pitch stays 100 though "7" would pass.
TEST(LoadOptionValues, TakesEachAcceptableValueAndLeavesTheDefaultOtherwise) {
    struct Case {
        std::map<std::string, std::string, std::less<>> file;
        Loaded loaded;
    } cases[] = {
        {{}, {5, k100, k100, 0}},
        {{{"len", "18"}}, {18, k100, k100, 0}},
        {{{"len", "19"}}, {5, k100, k100, 0}},
        {{{"len", "0"}}, {5, k100, k100, 0}},
        {{{"len", "-3"}}, {5, k100, k100, 0}},
        {{{"len", "2.5"}}, {2, k100, k100, 0}},
        {{{"len", "3.5"}}, {4, k100, k100, 0}},
        // The bounds hold for the value before rounding.
        {{{"len", "0.4"}}, {0, k100, k100, 0}},
        {{{"len", "18.4"}}, {5, k100, k100, 0}},
        {{{"len", "1.8e1"}}, {18, k100, k100, 0}},
        {{{"start", "100000"}}, {5, base::FixedPoint::FromWhole(100000), k100, 0}},
        {{{"start", "100000.0001"}}, {5, k100, k100, 0}},
        {{{"start", "0"}}, {5, k100, k100, 0}},
        // The first number and the increment are whole numbers from 1: a fraction or a value
        // below 1 is out of range, so that no run repeats a number or steps unevenly.
        {{{"start", "1"}, {"pitch", "0.5"}}, {5, base::FixedPoint::FromWhole(1), k100, 0}},
        {{{"start", "1"}, {"pitch", "0.00001"}}, {5, base::FixedPoint::FromWhole(1), k100, 0}},
        {{{"start", "1"}, {"pitch", "1.5"}}, {5, base::FixedPoint::FromWhole(1), k100, 0}},
        {{{"start", "0.00001"}}, {5, k100, k100, 0}},
        {{{"start", "1.23456"}, {"pitch", "99999.9999"}}, {5, k100, k100, 0}},
        {{{"start", "1.0"}, {"pitch", "2.5e1"}},
         {5, base::FixedPoint::FromWhole(1), base::FixedPoint::FromWhole(25), 0}},
        {{{"len", "  7  "}, {"start", "12,345"}, {"pitch", " 1,000 "}},
         {7, base::FixedPoint::FromWhole(12345), base::FixedPoint::FromWhole(1000), 0}},
        // Only blanks are trimmed.
        {{{"len", "\t7"}}, {5, k100, k100, 0}},
        {{{"len", ""}, {"start", "abc"}, {"pitch", "2"}}, {5, k100, base::FixedPoint::FromWhole(2), 0}},
        {{{"len", "3"}, {"start", "x"}, {"pitch", "-1"}}, {3, k100, k100, 0}},
        // A value too large for the exact decimal stops the loading where it stands.
        {{{"len", "3"}, {"start", "1e30"}, {"pitch", "7"}}, {3, k100, k100, base::kErrOverflow}},
        {{{"len", std::string(4094, '9')}, {"start", "7"}, {"pitch", "7"}}, {5, k100, k100, base::kErrOverflow}},
        {{{"len", "3"}, {"start", "7"}, {"pitch", "-99999999999999999999999999999"}},
         {3, base::FixedPoint::FromWhole(7), k100, base::kErrOverflow}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Each text is cut to 20 characters so the 4094-digit case stays readable in a failure
        // message.
        for (const auto& [key, text] : c.file) shown += key + "=" + text.substr(0, 20) + "; ";
        EXPECT_EQ(Load(c.file), c.loaded) << shown;
    }
}

// With kComma, "2,5" is 2.5 and rounds to 2, "1.000" is 1000 and "3,0" is 3.
TEST(LoadOptionValues, FollowsTheLocalesSeparators) {
    EXPECT_EQ(Load({{"len", "2,5"}, {"start", "1.000"}, {"pitch", "3,0"}}, kComma),
              (Loaded{2, base::FixedPoint::FromWhole(1000), base::FixedPoint::FromWhole(3), 0}));
    // The point groups digits there, so 12.5 reads as 125.
    EXPECT_EQ(Load({{"start", "12.5"}}, kComma), (Loaded{5, base::FixedPoint::FromWhole(125), k100, 0}));
}

// Each case saves through OptionTexts with its format's decimal separator and loads the result
// with that format, expecting the same values.
TEST(OptionTexts, SaveThenLoadGivesTheSameValues) {
    struct Case {
        int16_t len;
        base::FixedPoint start;
        base::FixedPoint pitch;
        const base::NumberFormat* format;
    } cases[] = {
        {5, k100, k100, &kPoint},
        {18, base::FixedPoint::FromWhole(1), base::FixedPoint::FromWhole(100000), &kPoint},
        {1, base::FixedPoint::FromWhole(15), base::FixedPoint::FromWhole(12345), &kComma},
        {0, base::FixedPoint::FromWhole(2), base::FixedPoint::FromWhole(99999), &kPoint},
    };
    for (const auto& c : cases) {
        settings::RunRequest options;
        options.digits = c.len;
        options.first = c.start;
        options.step = c.pitch;
        std::map<std::string, std::string, std::less<>> file;
        // The key and text pairs collected into a map act as the settings file Load reads.
        for (const auto& [key, text] : settings::OptionTexts(options, c.format->DecimalSeparator)) file[key] = text;
        // A len of 0 is written, but loading does not take it back.
        const int16_t loadedLen = c.len == 0 ? settings::kDefaultDigits : c.len;
        EXPECT_EQ(Load(file, *c.format), (Loaded{loadedLen, c.start, c.pitch, 0})) << c.len;
    }
}

// The pairs come in the order len, start, pitch, and writing checks no range: -3 is written as it
// is. 1.5 is written with the ',' given, and 100 without a fractional part.
TEST(OptionTexts, WritesLenStartPitchInOrderWithTheLocalesSeparator) {
    settings::RunRequest options;
    options.digits = -3;
    options.first = Fixed(15000);
    options.step = k100;
    std::vector<std::string> written;
    for (const auto& [key, text] : settings::OptionTexts(options, ","))
        written.push_back(std::string(key) + "=" + text);
    EXPECT_EQ(written, (std::vector<std::string>{"len=-3", "start=1,5", "pitch=100"}));
}

// A backslash and the file name are appended even when the folder already ends in one, so a drive
// root gives a doubled backslash.
TEST(SettingsFilePath, AlwaysAddsTheBackslash) {
    EXPECT_EQ(settings::SettingsFilePath("C:\\Tools\\行番号"), "C:\\Tools\\行番号\\Zorvek.ini");
    EXPECT_EQ(settings::SettingsFilePath("C:\\"), "C:\\\\Zorvek.ini");
}
