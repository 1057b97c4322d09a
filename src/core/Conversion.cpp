#include "core/Conversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/ErrorRecord.h"

namespace mainProc {

std::string CutToken(std::string& text, std::string_view delimiter) {
    if (text.empty()) return {};
    const auto found = text.find(delimiter);
    if (found == std::string::npos) return std::exchange(text, {});
    std::string head = text.substr(0, found);
    text.erase(0, found + delimiter.size());
    return head;
}

std::string_view StripLineNumber(std::string_view line, const NumberFormat& format) {
    // CR, LF and the blank are single bytes in every ANSI code page and never the second
    // byte of a double-byte character, and a number's characters are all ASCII, so the
    // word and its test work on the raw bytes without decoding them.
    const auto blank = line.find(' ');
    if (!IsNumeric(line.substr(0, blank), format)) return line;
    if (blank == std::string_view::npos) return {};
    return line.substr(blank + 1);
}

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The widest whole number of the fixed-point range has 15 digits; from 10^15 on the digit
// test cannot trigger, so the limit stays in range however many digits are asked for.
constexpr int kDigitsBeyondRange = 15;

// A number goes into the line-number text as a whole number, rounded half away from zero.
// A start and increment of 0.5 (the settings file may hold fractions) number the lines
// 1, 1, 2, 2, 3; the digit test looks at the same rounded number, so the text never needs
// more than NumLen digits.
uint64_t RoundedMagnitude(FixedPoint number) {
    const int64_t value = number.TenThousandths;
    // Unsigned, so that the most negative value has a magnitude too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint64_t scale = FixedPoint::kScale;
    return magnitude / scale + (magnitude % scale >= scale / 2 ? 1 : 0);
}

// The smallest whole number that needs more than digits digits, or 0 when none within the
// fixed-point range does. A digit count below 0 is taken as 0 (only 0 fits).
uint64_t DigitLimit(int digits) {
    if (digits >= kDigitsBeyondRange) return 0;
    uint64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return limit;
}

// Appends the line-number text: at least `width` digits, leading zeros, no grouping and no
// decimal part. The number is never negative when the options come through their checks;
// should it be, the sign goes before the digits so that the removal still recognises it.
void AppendNumberText(std::string& output, FixedPoint number, int width) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    uint64_t magnitude = RoundedMagnitude(number);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number.TenThousandths < 0 && !(first == end - 1 && *first == '0')) output += '-';
    const auto written = static_cast<int>(end - first);
    if (written < width) output.append(static_cast<size_t>(width - written), '0');
    output.append(first, end);
}

// Calls lineFn(line) for each line of the text: the pieces between CR LF, where CR alone and
// LF alone are ordinary bytes and a final CR LF starts no further line. lineFn returns false
// to stop.
template <class LineFn>
void ForEachLine(std::string_view text, LineFn lineFn) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* lineStart = begin;
    while (lineStart != end) {
        const char* lineEnd = end;
        const char* next = end;
        for (const char* search = lineStart; search != end;) {
            const auto* lf = static_cast<const char*>(std::memchr(search, '\n', static_cast<size_t>(end - search)));
            if (lf == nullptr) break;
            if (lf != lineStart && lf[-1] == '\r') {
                lineEnd = lf - 1;
                next = lf + 1;
                break;
            }
            search = lf + 1;
        }
        if (!lineFn(std::string_view(lineStart, static_cast<size_t>(lineEnd - lineStart)))) break;
        lineStart = next;
    }
}

}  // namespace

ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output) {
    output.clear();
    const bool add = settings.RunMode == "S";
    const bool remove = settings.RunMode == "D";
    if (!add && !remove) {
        RaiseInvalidArgument(
            "処理の指定が正しくありません。-S（行番号を付ける）か -D（行番号を外す）を指定してください。");
    }
    if (fileBytes.empty()) {
        RaiseInvalidArgument("ファイルが空のため、行番号を付けたり外したりする行がありません。ファイルの内容を確認してください。");
    }

    const int width = std::max<int>(settings.NumLen, 0);
    // Every byte of the file at most once, plus a number and a blank per line when adding:
    // one allocation, no copy while the text grows. LF bytes bound the number of lines, and
    // the digit test keeps a number within its width (a negative one, which the options never
    // let through, may only cost a reallocation).
    size_t reserve = fileBytes.size();
    if (add) {
        const size_t lineBound = static_cast<size_t>(std::count(fileBytes.begin(), fileBytes.end(), '\n')) + 1;
        reserve += lineBound * (static_cast<size_t>(std::max(width, 1)) + 1);
    }
    output.reserve(reserve);

    const uint64_t limit = DigitLimit(width);
    FixedPoint current = settings.NumStart;
    bool exceeded = false;
    bool first = true;
    ForEachLine(fileBytes, [&](std::string_view line) {
        if (add && limit != 0 && current.TenThousandths >= 0 && RoundedMagnitude(current) >= limit) {
            exceeded = true;
            return false;
        }
        if (!first) output += kLineBreak;
        first = false;
        if (add) {
            AppendNumberText(output, current, width);
            output += ' ';
        }
        output += StripLineNumber(line, settings.Format);
        if (add) current = AddFixed(current, settings.NumPitch);
        return true;
    });
    return exceeded ? ConversionOutcome::DigitCountExceeded : ConversionOutcome::Converted;
}

}  // namespace mainProc
