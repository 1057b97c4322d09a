#include "settings/ProfileText.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

template <class Unit>
using Text = std::basic_string<Unit>;
template <class Unit>
using TextView = std::basic_string_view<Unit>;

template <class Unit>
constexpr Unit U(char c) {
    return static_cast<Unit>(static_cast<unsigned char>(c));
}

template <class Unit>
bool IsBlank(Unit c) {
    return c == U<Unit>(' ') || c == U<Unit>('\t');
}

template <class Unit>
TextView<Unit> Trimmed(TextView<Unit> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII letters without regard to case; every other unit must be equal. A byte of a
// double-byte character never equals an ASCII letter in a position where the name is ASCII
// from its first byte on, so the comparison is exact in every ANSI code page.
template <class Unit>
bool SameName(TextView<Unit> text, std::string_view ascii) {
    if (text.size() != ascii.size()) return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
        auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(static_cast<uint32_t>(text[i])) != lower(static_cast<unsigned char>(ascii[i]))) return false;
    }
    return true;
}

template <class Unit>
Text<Unit> Widened(std::string_view ascii) {
    Text<Unit> text;
    for (const char c : ascii) text += U<Unit>(c);
    return text;
}

struct Line {
    size_t Start, End, Next;  // content [Start, End); the next line begins at Next
};

template <class Unit>
std::vector<Line> LinesOf(TextView<Unit> text, size_t from) {
    std::vector<Line> lines;
    size_t start = from;
    while (start < text.size()) {
        const size_t feed = text.find(U<Unit>('\n'), start);
        if (feed == TextView<Unit>::npos) {
            lines.push_back({start, text.size(), text.size()});
            break;
        }
        const size_t end = feed > start && text[feed - 1] == U<Unit>('\r') ? feed - 1 : feed;
        lines.push_back({start, end, feed + 1});
        start = feed + 1;
    }
    return lines;
}

// The section named by a header line ("[name]"), or none for any other line. The name ends
// at the first closing bracket, or with the line.
template <class Unit>
std::optional<TextView<Unit>> HeaderName(TextView<Unit> line) {
    line = Trimmed(line);
    if (line.empty() || line.front() != U<Unit>('[')) return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(U<Unit>(']'));
    return Trimmed(line.substr(0, close));
}

// The key of an entry line ("key=value"), or none for comments and lines without '='.
template <class Unit>
std::optional<TextView<Unit>> EntryKey(TextView<Unit> line) {
    line = Trimmed(line);
    if (line.empty() || line.front() == U<Unit>(';')) return std::nullopt;
    const size_t equals = line.find(U<Unit>('='));
    if (equals == TextView<Unit>::npos) return std::nullopt;
    return Trimmed(line.substr(0, equals));
}

template <class Unit>
Text<Unit> Edited(TextView<Unit> text, size_t bodyStart, std::string_view section,
                  std::span<const ProfileValue> values) {
    const std::vector<Line> lines = LinesOf(text, bodyStart);
    Text<Unit> lineBreak = Widened<Unit>("\r\n");
    // A break of one unit is a line feed alone; CR LF is two, and the last line may have none.
    if (!lines.empty() && lines.front().Next - lines.front().End == 1) lineBreak = Widened<Unit>("\n");

    // The first section of the name: its header line and the lines up to the next header.
    std::optional<size_t> header;
    size_t sectionEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = HeaderName(text.substr(lines[i].Start, lines[i].End - lines[i].Start));
        if (!name) continue;
        if (header) {
            sectionEnd = i;
            break;
        }
        if (SameName(*name, section)) header = i;
    }

    // Replacements of whole line contents, by line; keys the section lacks.
    std::vector<std::optional<Text<Unit>>> replaced(lines.size());
    Text<Unit> added;
    size_t lastEntry = header.value_or(0);
    if (header) {
        for (size_t i = *header + 1; i < sectionEnd; ++i) {
            if (!Trimmed(text.substr(lines[i].Start, lines[i].End - lines[i].Start)).empty()) lastEntry = i;
        }
    }
    for (const ProfileValue& value : values) {
        const Text<Unit> entry = Widened<Unit>(value.Key) + U<Unit>('=') + Widened<Unit>(value.Value);
        bool found = false;
        if (header) {
            for (size_t i = *header + 1; i < sectionEnd && !found; ++i) {
                const auto key = EntryKey(text.substr(lines[i].Start, lines[i].End - lines[i].Start));
                if (key && !replaced[i] && SameName(*key, value.Key)) {
                    replaced[i] = entry;
                    found = true;
                }
            }
        }
        if (!found) added += entry + lineBreak;
    }

    Text<Unit> result(text.substr(0, bodyStart));
    const auto endsWithBreak = [&] { return result.size() > bodyStart && result.back() == U<Unit>('\n'); };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (replaced[i]) {
            result += *replaced[i];
        } else {
            result += text.substr(line.Start, line.End - line.Start);
        }
        result += text.substr(line.End, line.Next - line.End);
        if (header && i == lastEntry && !added.empty()) {
            if (!endsWithBreak()) result += lineBreak;
            result += added;
        }
    }
    if (!header) {
        if (result.size() > bodyStart && !endsWithBreak()) result += lineBreak;
        result += U<Unit>('[') + Widened<Unit>(section) + U<Unit>(']') + lineBreak + added;
    }
    return result;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return units;
}

std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

std::string ProfileWithValues(std::string_view fileBytes, std::string_view section,
                              std::span<const ProfileValue> values) {
    const bool littleEndian = fileBytes.starts_with("\xFF\xFE");
    const bool bigEndian = fileBytes.starts_with("\xFE\xFF");
    if (littleEndian || bigEndian) {
        // An odd byte at the end belongs to no unit; it stays where it was.
        const std::u16string units = Utf16Units(fileBytes, bigEndian);
        std::string edited = Utf16Bytes(Edited<char16_t>(units, 1, section, values), bigEndian);
        if (fileBytes.size() % 2 != 0) edited += fileBytes.back();
        return edited;
    }
    const size_t bodyStart = fileBytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    return Edited<char>(fileBytes, bodyStart, section, values);
}
