#include "core/Conversion.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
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

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The widest whole number of the fixed-point range has 15 digits; from 10^15 on the digit
// test cannot trigger, so the limit stays in range however many digits are asked for.
constexpr int kDigitsBeyondRange = 15;
constexpr size_t kMaxDigits = 20;  // of any 64-bit magnitude

// Takes a leading numeric word and the blank after it off a line.
class NumberWordStripper {
public:
    // Without a decimal separator a digit stands in for its first byte: digits pass anyway.
    explicit NumberWordStripper(const NumberFormat& format)
        : format_(format), decimalLead_(format.DecimalSeparator.empty() ? '0' : format.DecimalSeparator.front()) {}

    // The line without its number word, always a view into the line, so that callers can
    // tell where the kept part begins.
    std::string_view Strip(std::string_view line) const {
        // Most lines begin with a letter, which no numeric word can: they are passed by
        // without looking for their first blank.
        if (line.empty()) return line;
        const char lead = line.front();
        if (!((lead >= '0' && lead <= '9') || lead == '+' || lead == '-' || lead == decimalLead_)) return line;
        // CR, LF and the blank are single bytes in every ANSI code page and never the second
        // byte of a double-byte character, and a number's characters are all ASCII, so the
        // word and its test work on the raw bytes without decoding them.
        const auto blank = line.find(' ');
        if (!IsNumeric(line.substr(0, blank), format_)) return line;
        return line.substr(blank == std::string_view::npos ? line.size() : blank + 1);
    }

private:
    const NumberFormat& format_;
    char decimalLead_;
};

}  // namespace

std::string_view StripLineNumber(std::string_view line, const NumberFormat& format) {
    return NumberWordStripper(format).Strip(line);
}

namespace {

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

// The smallest whole number that needs more than `digits` digits, or 0 when none within the
// fixed-point range does.
uint64_t DigitLimit(size_t digits) {
    if (digits >= kDigitsBeyondRange) return 0;
    uint64_t limit = 1;
    for (size_t i = 0; i < digits; ++i) limit *= 10;
    return limit;
}

// Byte-wise work on a machine word at a time (SWAR): a line ends within a few words, and
// this needs neither vector instructions, which 32-bit Windows builds cannot assume, nor a
// library call per line.
using Word = uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
constexpr Word kLows = kOnes * 0x7F;
constexpr Word kLineFeeds = kOnes * '\n';

Word LoadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void StoreWord(char* at, Word word) { std::memcpy(at, &word, sizeof word); }

// Where the converted text goes: appended to a string of its own, or written over the file's
// own bytes from their front, which never passes the bytes still to be read.
class AppendSink {
public:
    explicit AppendSink(std::string& output) : output_(output) {}
    void Put(const char* bytes, size_t count) { output_.append(bytes, count); }
    void PutShort(const char* bytes, size_t count) { output_.append(bytes, count); }
    void Fill(size_t count, char c) { output_.append(count, c); }

private:
    std::string& output_;
};

class OverwriteSink {
public:
    explicit OverwriteSink(char* begin) : at_(begin) {}
    void Put(const char* bytes, size_t count) {
        if (count >= kLongPiece) {
            std::memmove(at_, bytes, count);
            at_ += count;
        } else {
            PutShort(bytes, count);
        }
    }
    // Numbers and most lines are short: copied inline, a word at a time, which is safe as the
    // target never lies after the source. A library call costs more than such a copy on some
    // platforms.
    void PutShort(const char* bytes, size_t count) {
        if (count < sizeof(Word)) {
            for (; count != 0; --count) *at_++ = *bytes++;
            return;
        }
        // The last word, read before anything is written, ends the copy: no byte loop.
        const Word last = LoadWord(bytes + count - sizeof(Word));
        for (size_t i = 0; i + sizeof(Word) <= count; i += sizeof(Word)) StoreWord(at_ + i, LoadWord(bytes + i));
        StoreWord(at_ + count - sizeof(Word), last);
        at_ += count;
    }
    void Fill(size_t count, char c) { at_ = std::fill_n(at_, count, c); }
    char* At() const { return at_; }

private:
    static constexpr size_t kLongPiece = 64;
    char* at_;
};

// The longest line-number text with its blank. The digit test keeps a number that is not
// negative within its width (at least one digit: 0 is written "0"); a negative one, which the
// options never let through, may take a sign and every digit.
size_t LongestNumberText(size_t width, const ConversionSettings& settings) {
    const bool mayBeNegative = settings.NumStart.TenThousandths < 0 || settings.NumPitch.TenThousandths < 0;
    return (mayBeNegative ? 1 + std::max(width, kMaxDigits) : std::max<size_t>(width, 1)) + 1;
}

// Puts the line-number text and the blank after it: at least `width` digits, leading zeros,
// no grouping, no decimal part. A negative number keeps its sign before the digits, so that
// a removal still recognises it.
template <class Sink>
void PutNumberText(Sink& sink, FixedPoint number, size_t width) {
    char digits[kMaxDigits];
    const uint64_t magnitude = RoundedMagnitude(number);
    const auto count = static_cast<size_t>(std::to_chars(digits, digits + kMaxDigits, magnitude).ptr - digits);
    if (number.TenThousandths < 0 && magnitude != 0) sink.PutShort("-", 1);
    if (count < width) sink.Fill(width - count, '0');
    sink.PutShort(digits, count);
    sink.PutShort(" ", 1);
}

// The rounded current number as all its possible digits, leading zeros included, moved on
// by adding the step digit by digit instead of converting every number anew: numbering
// millions of lines spends its time on the lines, not on their numbers.
class NumberDigits {
public:
    NumberDigits() {
        std::fill_n(digits_, kMaxDigits, '0');
        digits_[kMaxDigits] = ' ';
    }

    void MoveTo(uint64_t magnitude) {
        if (magnitude < value_) {
            std::fill_n(digits_, kMaxDigits, '0');
            value_ = 0;
        }
        const uint64_t step = magnitude - value_;
        if (step != step_) SetStep(step);
        unsigned carry = 0;
        for (size_t i = stepLowest_, at = kMaxDigits - 1 - i; i < stepLength_ || carry != 0; ++i, --at) {
            const unsigned sum = static_cast<unsigned>(digits_[at] - '0') + stepDigits_[i] + carry;
            carry = sum >= 10 ? 1 : 0;
            digits_[at] = static_cast<char>('0' + sum - carry * 10);
        }
        value_ = magnitude;
    }

    // Puts the text of a number that fits its width (at least one digit, as 0 is written "0")
    // and the blank after it.
    template <class Sink>
    void Put(Sink& sink, size_t width) const {
        width = std::max<size_t>(width, 1);
        if (width > kMaxDigits) {
            sink.Fill(width - kMaxDigits, '0');
            width = kMaxDigits;
        }
        sink.PutShort(digits_ + kMaxDigits - width, width + 1);
    }

private:
    void SetStep(uint64_t step) {
        step_ = step;
        std::fill_n(stepDigits_, kMaxDigits, 0);
        for (stepLength_ = 0; step != 0; step /= 10) stepDigits_[stepLength_++] = static_cast<unsigned char>(step % 10);
        // Adding a zero digit without a carry changes nothing: a step of 100 starts at its 1.
        for (stepLowest_ = 0; stepLowest_ < stepLength_ && stepDigits_[stepLowest_] == 0;) ++stepLowest_;
    }

    char digits_[kMaxDigits + 1];  // and the blank that follows the number
    uint64_t value_ = 0;
    uint64_t step_ = 0;
    unsigned char stepDigits_[kMaxDigits] = {};  // lowest first
    size_t stepLength_ = 0;
    size_t stepLowest_ = 0;
};

// The current number of an add run. Its rounded value is kept as a whole part and a
// fraction as long as no number can be negative, so that no line needs a 64-bit division,
// which 32-bit code makes a library call.
class LineNumbers {
public:
    LineNumbers(FixedPoint start, FixedPoint pitch)
        : current_(start), pitch_(pitch), split_(start.TenThousandths >= 0 && pitch.TenThousandths >= 0) {
        if (split_) {
            whole_ = static_cast<uint64_t>(start.TenThousandths / FixedPoint::kScale);
            fraction_ = static_cast<uint32_t>(start.TenThousandths % FixedPoint::kScale);
            pitchWhole_ = static_cast<uint64_t>(pitch.TenThousandths / FixedPoint::kScale);
            pitchFraction_ = static_cast<uint32_t>(pitch.TenThousandths % FixedPoint::kScale);
        }
    }

    FixedPoint Current() const { return current_; }
    bool Negative() const { return current_.TenThousandths < 0; }
    uint64_t RoundedMagnitude() const {
        return split_ ? whole_ + (fraction_ >= kHalf ? 1 : 0) : mainProc::RoundedMagnitude(current_);
    }

    // Raises the overflow error when the next number leaves the fixed-point range.
    void Advance() {
        current_ = AddFixed(current_, pitch_);
        if (!split_) return;
        whole_ += pitchWhole_;
        fraction_ += pitchFraction_;
        if (fraction_ >= FixedPoint::kScale) {
            fraction_ -= FixedPoint::kScale;
            ++whole_;
        }
    }

private:
    static constexpr uint32_t kHalf = FixedPoint::kScale / 2;
    FixedPoint current_;
    FixedPoint pitch_;
    bool split_;
    uint64_t whole_ = 0;
    uint32_t fraction_ = 0;
    uint64_t pitchWhole_ = 0;
    uint32_t pitchFraction_ = 0;
};

// 0x80 in exactly the bytes of the word that are LF, 0 in all others.
Word LineFeedBytes(Word word) {
    const Word x = word ^ kLineFeeds;
    return ~(((x & kLows) + kLows) | x | kLows);
}

// The number of LF bytes, an upper bound of the number of lines less one.
size_t CountLineFeeds(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    size_t total = 0;
    while (static_cast<size_t>(end - at) >= sizeof(Word)) {
        // A count per byte of the word, for at most 255 words so that none overflows.
        Word counts = 0;
        for (int i = 0; i < 255 && static_cast<size_t>(end - at) >= sizeof(Word); ++i, at += sizeof(Word)) {
            counts += LineFeedBytes(LoadWord(at)) >> 7;
        }
        constexpr Word evenBytes = ~Word{0} / 0xFFFF * 0xFF;  // 0x00FF in every 16 bits
        const Word pairs = (counts & evenBytes) + ((counts >> 8) & evenBytes);
        total += static_cast<size_t>((pairs * (~Word{0} / 0xFFFF)) >> (8 * sizeof(Word) - 16));
    }
    for (; at != end; ++at) total += *at == '\n' ? 1 : 0;
    return total;
}

// The first LF byte in [at, end), or end.
const char* FindLineFeed(const char* at, const char* const end) {
    if constexpr (std::endian::native == std::endian::little) {
        // 0x80 in each LF byte, and perhaps in bytes after one, never before: the lowest
        // flag is the first LF. Two words a step, one test for both.
        const auto flags = [](Word word) {
            const Word x = word ^ kLineFeeds;
            return (x - kOnes) & ~x & (kOnes << 7);
        };
        for (; static_cast<size_t>(end - at) >= 2 * sizeof(Word); at += 2 * sizeof(Word)) {
            const Word low = flags(LoadWord(at));
            const Word high = flags(LoadWord(at + sizeof(Word)));
            if ((low | high) != 0) {
                return low != 0 ? at + std::countr_zero(low) / 8 : at + sizeof(Word) + std::countr_zero(high) / 8;
            }
        }
    }
    for (; at != end; ++at) {
        if (*at == '\n') return at;
    }
    return end;
}

// Calls lineFn(line, next) for each line of the text, where next is where the following line
// begins: after the line's CR LF, or at the end of the text. Lines are the pieces between
// CR LF: CR alone and LF alone are ordinary bytes, and a final CR LF starts no further line.
// lineFn returns false to stop.
template <class LineFn>
void ForEachLine(std::string_view text, LineFn lineFn) {
    const char* const end = text.data() + text.size();
    const char* lineStart = text.data();
    while (lineStart != end) {
        const char* lineEnd = end;
        const char* next = end;
        for (const char* search = lineStart; search != end;) {
            const char* lf = FindLineFeed(search, end);
            if (lf == end) break;
            // The byte before a LF at the start of a line is the previous line's LF, or not
            // part of the text at all.
            if (lf != lineStart && lf[-1] == '\r') {
                lineEnd = lf - 1;
                next = lf + 1;
                break;
            }
            search = lf + 1;
        }
        if (!lineFn(std::string_view(lineStart, static_cast<size_t>(lineEnd - lineStart)), next)) break;
        lineStart = next;
    }
}

// The size of a text with a number of the given length before each of its lines. Memory
// runs out rather than the size wrapping round, which in 32-bit code a file of a few hundred
// megabytes of short lines could make it do.
size_t SizeWithNumbers(size_t size, size_t lines, size_t numberLength) {
    if (lines > (std::numeric_limits<size_t>::max() - size) / numberLength) throw std::bad_alloc();
    return size + lines * numberLength;
}

// The length of a UTF-8 byte-order mark in front of the text, which stays in front: numbers
// go after it and removing looks past it. A text marked as UTF-16 is refused: its line
// breaks are not CR LF bytes, and rewriting it byte by byte would destroy it.
size_t LeadingByteOrderMark(std::string_view fileBytes) {
    if (fileBytes.starts_with("\xFF\xFE") || fileBytes.starts_with("\xFE\xFF")) {
        RaiseInvalidArgument(
            "このファイルは UTF-16 で保存されているため、行番号を付けたり外したりできません。"
            "ファイルは変更していません。Shift-JIS か UTF-8 で保存し直してから実行してください。");
    }
    return fileBytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
}

// True for "S" (add), false for "D" (remove). Raises the invalid-argument error for any other
// mode and for an empty file: neither would build a single line.
bool ValidatedAdd(std::string_view fileBytes, const ConversionSettings& settings) {
    const bool add = settings.RunMode == "S";
    if (!add && settings.RunMode != "D") {
        RaiseInvalidArgument(
            "処理の指定が正しくありません。-S（行番号を付ける）か -D（行番号を外す）を指定してください。");
    }
    if (fileBytes.empty()) {
        RaiseInvalidArgument("ファイルが空のため、行番号を付けたり外したりする行がありません。ファイルの内容を確認してください。");
    }
    return add;
}

// Numbers or strips every line of the text into the sink. Each line goes out with the CR LF
// that followed it, copied along with it; the caller takes the last one off.
template <class Sink>
ConversionOutcome ConvertLines(std::string_view text, const ConversionSettings& settings, bool add, Sink& sink) {
    const NumberWordStripper stripper(settings.Format);
    if (!add) {
        // Lines that keep their bytes are copied in runs, up to the next line that loses a number.
        const char* run = text.data();
        ForEachLine(text, [&](std::string_view line, const char*) {
            const std::string_view kept = stripper.Strip(line);
            if (kept.data() != line.data()) {
                sink.Put(run, static_cast<size_t>(line.data() - run));
                run = kept.data();
            }
            return true;
        });
        sink.Put(run, static_cast<size_t>(text.data() + text.size() - run));
        return ConversionOutcome::Converted;
    }

    const auto width = static_cast<size_t>(std::max<int>(settings.NumLen, 0));
    const uint64_t limit = DigitLimit(width);
    LineNumbers numbers(settings.NumStart, settings.NumPitch);
    NumberDigits digits;
    bool exceeded = false;
    const auto numberLines = [&](std::string_view line, const char* next) {
        const uint64_t magnitude = numbers.RoundedMagnitude();
        const bool negative = numbers.Negative();
        if (limit != 0 && !negative && magnitude >= limit) {
            exceeded = true;
            return false;
        }
        // The old number is found before the new one is put, which may overwrite bytes in
        // front of the line.
        const std::string_view kept = stripper.Strip(line);
        if (negative) {
            PutNumberText(sink, numbers.Current(), width);
        } else {
            digits.MoveTo(magnitude);
            digits.Put(sink, width);
        }
        sink.Put(kept.data(), static_cast<size_t>(next - kept.data()));
        numbers.Advance();
        return true;
    };
    try {
        ForEachLine(text, numberLines);
    } catch (const RaisedError& error) {
        if (error.Record().Number != kErrOverflow) throw;
        RaiseOverflow("行番号が扱える範囲を超えました。開始番号か増分を小さくしてください。");
    }
    return exceeded ? ConversionOutcome::DigitCountExceeded : ConversionOutcome::Converted;
}

}  // namespace

ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output) {
    output.clear();
    const size_t mark = LeadingByteOrderMark(fileBytes);
    const std::string_view body = fileBytes.substr(mark);
    const bool add = ValidatedAdd(body, settings);
    // Every byte of the file at most once, plus a number and a blank per line when adding:
    // one allocation, no copy while the text grows. LF bytes bound the number of lines.
    size_t room = fileBytes.size();
    if (add) {
        const auto width = static_cast<size_t>(std::max<int>(settings.NumLen, 0));
        room = SizeWithNumbers(fileBytes.size(), CountLineFeeds(body) + 1, std::max<size_t>(width, 1) + 1);
    }
    output.reserve(room);
    output.append(fileBytes.substr(0, mark));
    AppendSink sink(output);
    if (ConvertLines(body, settings, add, sink) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    if (body.ends_with(kLineBreak)) output.resize(output.size() - kLineBreak.size());
    return ConversionOutcome::Converted;
}

ConversionOutcome ConvertInPlace(std::string& text, const ConversionSettings& settings) {
    const size_t mark = LeadingByteOrderMark(text);
    const size_t size = text.size() - mark;
    const bool add = ValidatedAdd(std::string_view(text).substr(mark), settings);
    const bool endsWithLineBreak = std::string_view(text).substr(mark).ends_with(kLineBreak);
    // Adding: the bytes move to the back of room for the longest possible numbers, and the
    // new text is written from the front. Before each line the room still ahead holds at
    // least one longest number, so no byte is overwritten before it has been read.
    size_t room = 0;
    if (add) {
        const auto width = static_cast<size_t>(std::max<int>(settings.NumLen, 0));
        room = SizeWithNumbers(size, CountLineFeeds(std::string_view(text).substr(mark)) + 1,
                               LongestNumberText(width, settings)) -
               size;
        text.resize(mark + size + room);
        std::memmove(text.data() + mark + room, text.data() + mark, size);
    }
    OverwriteSink sink(text.data() + mark);
    if (ConvertLines(std::string_view(text.data() + mark + room, size), settings, add, sink) ==
        ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    size_t converted = static_cast<size_t>(sink.At() - text.data());
    if (endsWithLineBreak) converted -= kLineBreak.size();
    text.resize(converted);
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
