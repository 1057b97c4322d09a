#include "app/CommandArguments.h"

#include <gtest/gtest.h>

TEST(ArgumentsPart, FollowsTheProgramNameByTheWindowsRule) {
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {R"("C:\Program Files\Zorvek\Zorvek.exe" "C:\doc\a.txt" -S)", R"("C:\doc\a.txt" -S)"},
        {R"(C:\tools\Zorvek.exe C:\my docs\a.txt -S)", R"(C:\my docs\a.txt -S)"},
        {"Zorvek.exe\t-S a.txt", "-S a.txt"},
        {"Zorvek.exe", ""},
        {R"("C:\a b\Zorvek.exe")", ""},
        // Nothing separates the quoted name from what follows: it all belongs to the arguments.
        {R"("C:\a b\Zorvek.exe"-S x)", "-S x"},
        // A quote inside an unquoted name does not extend it.
        {R"(C:\a"b\Zorvek.exe -D)", "-D"},
        // An unterminated quoted name takes the whole line.
        {R"("C:\a b\Zorvek.exe -S)", ""},
        // Only the one separator goes; the caller trims the rest.
        {"Zorvek.exe   -S  ", "  -S  "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::ArgumentsPart(c.commandLine), c.arguments) << c.commandLine;
}
