#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One profile file, read and written only through the platform's wide profile functions,
// which reach a file under any path and keep a file without a byte-order mark in the ANSI
// code page; texts here are UTF-8. Nothing of the file is kept
// between calls. The reading members treat a file that the ordinary-file search does not
// find (missing, hidden, system) as empty. A write the platform cannot carry out, or one to
// a file marked read-only, is lost without notice.
class clsIni {
   public:
    std::string FileName;     // path of the profile file
    int32_t StrSize = 0;      // buffer for one value in UTF-16 units, NUL included; at least 1
    int32_t SectionSize = 0;  // buffer for a section or the section names, NULs included; at least 2

    clsIni() { Class_Initialize(); }
    void Class_Initialize();

    // The value, cut to StrSize - 1 characters; empty when missing. Raises the
    // invalid-argument error when StrSize is below 1.
    std::string Str(std::string_view section, std::string_view key) const;
    void Str(std::string_view section, std::string_view key, std::string_view newValue) const;

    // The value as the platform reads an integer; 0 when missing.
    int32_t Num(std::string_view section, std::string_view key) const;
    // Stored as decimal text: "-12".
    void Num(std::string_view section, std::string_view key, int32_t newValue) const;

    // The section's entries ("key=value") separated by single NULs, with no NUL after the
    // last; empty when missing. Raises the invalid-argument error when SectionSize is below 2.
    std::string Section(std::string_view sectionName) const;
    // Replaces the section's entries with those of a section text as Section returns it.
    void Section(std::string_view sectionName, std::string_view newValue) const;

    // The names of the sections in file order; no value when the file is missing. Raises
    // the invalid-argument error when SectionSize is below 2.
    std::optional<std::vector<std::string>> SectionNames() const;

    // Writes out whatever the platform holds cached of the file.
    void Flush() const;
};
