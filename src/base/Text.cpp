/*
 * Small text helpers over std::string and std::string_view: trimming blanks, cutting a token off
 * the front, writing printable ASCII in full-width form as UTF-8, and joining parts with a single
 * allocation.
 */
#include "base/Text.h"

#include <utility>

namespace base {

std::string_view TrimBlanks(std::string_view text) {
    // Empty or all-blank text gives an empty view; for "  ab " first is 2 and last is 3, so
    // substr(2, 2) yields "ab".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string CutToken(std::string& text, std::string_view delimiter) {
    // An empty delimiter is found at 0, so a non-empty text returns an empty head and stays
    // unchanged.
    if (text.empty()) return {};
    const auto found = text.find(delimiter);
    if (found == std::string::npos) return std::exchange(text, {});
    std::string head = text.substr(0, found);
    text.erase(0, found + delimiter.size());
    return head;
}

std::string FullWidth(std::string_view text) {
    std::string wide;
    // Each ASCII byte becomes at most three UTF-8 bytes, so this one reservation covers the worst
    // case.
    wide.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x20) {
            wide += "\u3000";
        } else if (byte >= 0x21 && byte <= 0x7E) {
            // U+FF01..U+FF5E in UTF-8: EF BC 81..BF, then EF BD 80..9E.
            const unsigned code = 0xFEE0u + byte;
            // For '!' (0x21), code is 0xFF01, giving EF, BC, 81.
            wide += static_cast<char>(0xE0 | (code >> 12));
            wide += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            wide += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            wide += c;  // bytes of characters outside ASCII pass unchanged
        }
    }
    return wide;
}

namespace {

template <class Char>
std::basic_string<Char> JoinedParts(std::initializer_list<std::basic_string_view<Char>> parts) {
    // The sizes are summed first so the result is allocated once, not grown part by part.
    size_t size = 0;
    for (const auto part : parts) size += part.size();
    std::basic_string<Char> text;
    text.reserve(size);
    for (const auto part : parts) text += part;
    return text;
}

}  // namespace

std::string Joined(std::initializer_list<std::string_view> parts) { return JoinedParts(parts); }
std::wstring Joined(std::initializer_list<std::wstring_view> parts) { return JoinedParts(parts); }

}  // namespace base
