#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const char* commandText;
    const char* path;
    const char* option;
};

template <size_t N>
void ExpectCuts(const CommandCase (&cases)[N]) {
    for (const auto& c : cases) {
        const auto parts = app::CutCommandLine(c.commandText);
        EXPECT_EQ(parts.path, c.path) << "command text: [" << c.commandText << "]";
        EXPECT_EQ(parts.option, c.option) << "command text: [" << c.commandText << "]";
    }
}

}  // namespace

TEST(CutCommandLine, PathAndOptionAsTheEditorAndUsersWriteThem) {
    const CommandCase cases[] = {
        {R"("C:\doc\a.txt" -S)", R"(C:\doc\a.txt)", "S"},
        {R"(C:\doc\a.txt -d)", R"(C:\doc\a.txt)", "D"},
        {R"(-S "C:\doc\a.txt")", R"(C:\doc\a.txt)", "S"},
        {R"("C:\my-docs\a.txt" -S)", R"(C:\my-docs\a.txt)", "S"},
        {R"(-S C:\my-docs\a.txt)", R"(C:\my-docs\a.txt)", "S"},
        // Unquoted, the path's own dash is the first dash: "d" becomes the mode and the
        // rest of the line, option included, is the path.
        {R"(C:\my-docs\a.txt -S)", R"(C:\myocs\a.txt -S)", "D"},
        {R"("C:\doc\a.txt")", R"(C:\doc\a.txt)", ""},
        {R"(C:\doc\a.txt)", R"(C:\doc\a.txt)", ""},
        {R"("C:\doc\a.txt" -x)", R"(C:\doc\a.txt)", "X"},
        {R"("C:\doc\a.txt" /S)", R"(C:\doc\a.txt)", ""},
        {R"("C:\doc\a.txt" -Sx)", R"(C:\doc\a.txt)", "S"},
        {R"("C:\doc\a.txt" -D -S)", R"(C:\doc\a.txt)", "D"},
        {R"("C:\doc\a.txt -S)", R"(C:\doc\a.txt -S)", ""},
        {R"("" -S)", "", "S"},
        {"", "", ""},
        {"    ", "", ""},
    };
    ExpectCuts(cases);
}

TEST(CutCommandLine, BlanksQuotesAndOptionCharacters) {
    const CommandCase cases[] = {
        {R"(C:\my docs\a.txt -S)", R"(C:\my docs\a.txt)", "S"},
        {R"(   "  C:\doc\a.txt  "    -s   )", R"(C:\doc\a.txt)", "S"},
        {R"(-D"C:\doc\a.txt")", R"(C:\doc\a.txt)", "D"},
        {R"("C:\doc\a.txt"-S)", R"(C:\doc\a.txt)", "S"},
        // Text outside the quotes does not join a quoted path.
        {R"("C:\doc\a.txt" extra -S)", R"(C:\doc\a.txt)", "S"},
        // Blanks only inside the quotes: the path comes from what is outside them.
        {R"("   " C:\doc\a.txt -S)", R"(C:\doc\a.txt)", "S"},
        {R"("C:\doc\a.txt" -)", R"(C:\doc\a.txt)", ""},
        {R"(-)", "", ""},
        {R"("C:\文書\メモ.txt" -D)", R"(C:\文書\メモ.txt)", "D"},
        // Tabs are not blanks: they stay part of the path.
        {"\tC:\\doc\\a.txt -S", "\tC:\\doc\\a.txt", "S"},
        // A character outside ASCII after the dash is taken whole, never split or changed.
        {R"("C:\doc\a.txt" -ｓ)", R"(C:\doc\a.txt)", "ｓ"},
        {R"("C:\doc\a.txt" -é)", R"(C:\doc\a.txt)", "é"},
        {"\"C:\\doc\\a.txt\" -\xE3", "C:\\doc\\a.txt", "\xE3"},
        {"\"C:\\doc\\a.txt\" -\xE3\x81", "C:\\doc\\a.txt", "\xE3"},
        // A byte that starts no UTF-8 character stands alone, whatever follows it.
        {"\"C:\\doc\\a.txt\" -\xFF\xBD\x93", "C:\\doc\\a.txt", "\xFF"},
        {"\"C:\\doc\\a.txt\" -\xF8\x88\x80\x80\x80", "C:\\doc\\a.txt", "\xF8"},
    };
    ExpectCuts(cases);
}
