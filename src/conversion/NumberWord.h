#pragma once
#include <array>
#include <string_view>

#include "base/NumericText.h"

namespace mainProc::detail {

// Takes a leading numeric word and the blank after it off a line.
class NumberWordStripper {
public:
    // Without a decimal separator a digit stands in for its first byte: digits pass anyway.
    explicit NumberWordStripper(const NumberFormat& format)
        : format_(format), decimalLead_(format.DecimalSeparator.empty() ? '0' : format.DecimalSeparator.front()) {
        for (const char c : std::string_view("0123456789+-eE")) inNumbers_[static_cast<unsigned char>(c)] = true;
        for (const char c : format.DecimalSeparator + format.GroupSeparator) {
            inNumbers_[static_cast<unsigned char>(c)] = true;
        }
    }

    // The line without its number word, always a view into the line, so that callers can
    // tell where the kept part begins.
    std::string_view Strip(std::string_view line) const {
        // Most lines begin with a letter, which no numeric word can: they are passed by
        // without looking for their first blank.
        if (line.empty() || !MayLead(line.front())) return line;
        // CR, LF and the blank are single bytes in every ANSI code page and never the second
        // byte of a double-byte character, so the word and its test work on the raw bytes
        // without decoding them. The word runs to the first blank; a byte that no numeric
        // word holds ends the search at once (a line such as "2024年" goes on with a letter),
        // and a word of digits alone is numeric without the full test.
        size_t end = 0;
        bool digitsOnly = true;
        for (; end < line.size() && line[end] != ' '; ++end) {
            const auto byte = static_cast<unsigned char>(line[end]);
            if (!inNumbers_[byte]) return line;
            digitsOnly = digitsOnly && byte >= '0' && byte <= '9';
        }
        if (!digitsOnly && !IsNumeric(line.substr(0, end), format_)) return line;
        return line.substr(end == line.size() ? end : end + 1);
    }

    // Whether the start of a line already decides what Strip keeps of the whole line: it has
    // a blank, or a byte no numeric word holds, or cannot begin a number at all.
    bool Decided(std::string_view lineStart) const {
        if (lineStart.empty()) return false;
        if (!MayLead(lineStart.front())) return true;
        for (const char c : lineStart) {
            if (c == ' ' || !inNumbers_[static_cast<unsigned char>(c)]) return true;
        }
        return false;
    }

private:
    bool MayLead(char lead) const {
        return (lead >= '0' && lead <= '9') || lead == '+' || lead == '-' || lead == decimalLead_;
    }

    const NumberFormat& format_;
    char decimalLead_;
    std::array<bool, 256> inNumbers_ = {};  // bytes that a numeric word may hold
};

}  // namespace mainProc::detail
