#include "core/Conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Short copies a machine word at a time, without a library call per line.
using Word = uintptr_t;

Word LoadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void StoreWord(char* at, Word word) { std::memcpy(at, &word, sizeof word); }

// Writes the converted text forward from a pointer into room the caller has made. Each
// method works on a local copy of the position: bytes written through a char pointer might
// be the position itself, as far as the compiler knows, and it would store it every byte.
class PointerSink {
public:
    explicit PointerSink(char* begin) : at_(begin) {}
    void Put(const char* bytes, size_t count) {
        if (count >= kLongPiece) {
            std::memcpy(at_, bytes, count);
            at_ += count;
        } else {
            PutShort(bytes, count);
        }
    }
    // Numbers and most lines are short: copied inline, a word at a time. A library call
    // costs more than such a copy on some platforms.
    void PutShort(const char* bytes, size_t count) {
        if (count < sizeof(Word)) {
            char* at = at_;
            for (; count != 0; --count) *at++ = *bytes++;
            at_ = at;
            return;
        }
        char* const at = at_;
        // The last word, read before anything is written, ends the copy: no byte loop.
        const Word last = LoadWord(bytes + count - sizeof(Word));
        for (size_t i = 0; i + sizeof(Word) <= count; i += sizeof(Word)) StoreWord(at + i, LoadWord(bytes + i));
        StoreWord(at + count - sizeof(Word), last);
        at_ = at + count;
    }
    // The lowest `count` bytes of the word, in memory order; writes all eight bytes, which
    // the room's slack allows.
    void PutWord(uint64_t word, size_t count) {
        std::memcpy(at_, &word, sizeof word);
        at_ += count;
    }
    // Bytes of a text that may be read up to readableEnd: copied sixteen at a time, also past
    // count where the text allows, since the room's slack takes the excess and what follows
    // overwrites it. Lines come in all lengths: fewer, wider steps mean fewer mispredicted
    // branches.
    void Put(const char* bytes, size_t count, const char* readableEnd) {
#if defined(__SSE2__)
        if (count <= kLongPiece && static_cast<size_t>(readableEnd - bytes) >= kLongPiece) {
            char* const at = at_;
            for (size_t i = 0; i < count; i += 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
            }
            at_ = at + count;
            return;
        }
#else
        (void)readableEnd;
#endif
        Put(bytes, count);
    }
    void Fill(size_t count, char c) { at_ = std::fill_n(at_, count, c); }
    char* At() const { return at_; }

    // Bytes past the end of what was put that Put and the number's words may write.
    static constexpr size_t kSlack = 64;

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
    char digits[kMaxDigits] = {};
    const uint64_t magnitude = RoundedMagnitude(number);
    const auto count = static_cast<size_t>(std::to_chars(digits, digits + kMaxDigits, magnitude).ptr - digits);
    if (number.TenThousandths < 0 && magnitude != 0) sink.PutShort("-", 1);
    if (count < width) sink.Fill(width - count, '0');
    sink.PutShort(digits, count);
    sink.PutShort(" ", 1);
}

// The rounded current number as sixteen decimal digits, one in each byte of two 64-bit
// words, units in the lowest byte, moved on by adding the step's digits with all their
// carries in one addition: each byte is biased by 246, so that a sum of ten or more
// overflows into the next byte, as a decimal carry does. Numbering millions of lines spends
// its time on the lines, not on their numbers. (Sixteen digits hold every rounded number of
// the fixed-point range.)
class NumberDigits {
public:
    void MoveTo(uint64_t magnitude) {
        if (magnitude < value_) {
            low_ = high_ = 0;
            value_ = 0;
        }
        const uint64_t step = magnitude - value_;
        if (step != step_) SetStep(step);
        uint64_t low = 0;
        const bool carry = __builtin_add_overflow(low_ + kBias, stepLow_, &low);
        low_ = Unbiased(low);
        high_ = Unbiased(high_ + kBias + stepHigh_ + (carry ? 1 : 0));
        value_ = magnitude;
    }

    // Puts the text of a number that fits its width (at least one digit, as 0 is written "0")
    // and the blank after it. The digits go out as whole words, which may write up to seven
    // bytes past the number: the sink's room has that slack, and what follows overwrites them.
    template <class Sink>
    void Put(Sink& sink, size_t width) const {
        width = std::max<size_t>(width, 1);
        if (width > 2 * kWordDigits) {
            sink.Fill(width - 2 * kWordDigits, '0');
            width = 2 * kWordDigits;
        }
        const uint64_t lowText = Text(low_);
        if (width > kWordDigits) {
            const size_t highWidth = width - kWordDigits;
            sink.PutWord(Text(high_) >> (8 * (kWordDigits - highWidth)), highWidth);
            sink.PutWord(lowText, kWordDigits);
        } else {
            sink.PutWord(lowText >> (8 * (kWordDigits - width)), width);
        }
        sink.PutWord(' ', 1);
    }

private:
    static constexpr size_t kWordDigits = 8;
    static constexpr uint64_t kByteOnes = ~uint64_t{0} / 0xFF;
    static constexpr uint64_t kBias = kByteOnes * 246;

    // A byte that overflowed holds its digit; one that did not still has its bias.
    static uint64_t Unbiased(uint64_t sum) { return sum - ((sum >> 7) & kByteOnes) * 246; }

    // The digits as text in memory order: the highest digit first.
    static uint64_t Text(uint64_t digits) { return __builtin_bswap64(digits) | kByteOnes * '0'; }

    void SetStep(uint64_t step) {
        step_ = step;
        stepLow_ = stepHigh_ = 0;
        for (size_t i = 0; i < 2 * kWordDigits && step != 0; ++i, step /= 10) {
            uint64_t& word = i < kWordDigits ? stepLow_ : stepHigh_;
            word |= (step % 10) << (8 * (i % kWordDigits));
        }
    }

    static_assert(std::endian::native == std::endian::little, "the digits are stored as little-endian words");
    uint64_t low_ = 0;   // units to the 10^7 digit
    uint64_t high_ = 0;  // the 10^8 to the 10^15 digit
    uint64_t value_ = 0;
    uint64_t step_ = 0;
    uint64_t stepLow_ = 0;
    uint64_t stepHigh_ = 0;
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
        if (__builtin_add_overflow(current_.TenThousandths, pitch_.TenThousandths, &current_.TenThousandths)) {
            RaiseOverflow("行番号が扱える範囲を超えました。開始番号か増分を小さくしてください。");
        }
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

// Where the CR and LF bytes of a block are: bit i for byte i. A block has as many bytes as
// a machine word has bits (32 in 32-bit code), so that its masks are single words.
using BlockMask = uintptr_t;
constexpr size_t kBlockSize = 8 * sizeof(BlockMask);

struct BlockBreaks {
    BlockMask carriageReturns = 0;
    BlockMask lineFeeds = 0;
};

BlockBreaks BreaksIn(const char* block, size_t size) {
    BlockBreaks breaks;
#if defined(__SSE2__)
    // Sixteen bytes a step where the processor surely has the instructions for it.
    if (size == kBlockSize) {
        const __m128i returns = _mm_set1_epi8('\r');
        const __m128i feeds = _mm_set1_epi8('\n');
        for (size_t i = 0; i < kBlockSize / 16; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            const auto shift = static_cast<unsigned>(16 * i);
            const auto mask = [&](__m128i wanted) {
                return BlockMask{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))} << shift;
            };
            breaks.carriageReturns |= mask(returns);
            breaks.lineFeeds |= mask(feeds);
        }
        return breaks;
    }
#endif
    for (size_t i = 0; i < size; ++i) {
        breaks.carriageReturns |= BlockMask{block[i] == '\r'} << i;
        breaks.lineFeeds |= BlockMask{block[i] == '\n'} << i;
    }
    return breaks;
}

// Calls lineFn(begin, end, next) for each line in [from, end) that ends with CR LF, where
// [begin, end) is the line and next is where the following line begins, after its CR LF.
// Lines are the pieces between CR LF: CR alone and LF alone are ordinary bytes, and a CR
// before `from` is no part of the text. Returns where the unfinished rest begins, or
// nullptr when lineFn returned false to stop. The text is read in blocks whose line ends
// are bits, so that a line costs a few instructions, not a search of its own.
template <class LineFn>
const char* ForEachCompleteLine(const char* from, const char* const end, LineFn lineFn) {
    const char* lineStart = from;
    BlockMask returnBefore = 0;  // the last byte of the previous block was a CR
    for (const char* block = from; block != end;) {
        const size_t size = std::min(kBlockSize, static_cast<size_t>(end - block));
        const BlockBreaks breaks = BreaksIn(block, size);
        BlockMask lineEnds = breaks.lineFeeds & ((breaks.carriageReturns << 1) | returnBefore);
        returnBefore = breaks.carriageReturns >> (kBlockSize - 1);
        for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
            const char* lineFeed = block + std::countr_zero(lineEnds);
            if (!lineFn(lineStart, lineFeed - 1, lineFeed + 1)) return nullptr;
            lineStart = lineFeed + 1;
        }
        block += size;
    }
    return lineStart;
}

// The size of a text with a number of the given length before each of its lines. Memory
// runs out rather than the size wrapping round, which in 32-bit code a file of a few hundred
// megabytes of short lines could make it do.
size_t SizeWithNumbers(size_t size, size_t lines, size_t numberLength) {
    if (lines > (std::numeric_limits<size_t>::max() - size) / numberLength) throw std::bad_alloc();
    return size + lines * numberLength;
}

size_t CheckedSum(size_t a, size_t b) {
    if (a > std::numeric_limits<size_t>::max() - b) throw std::bad_alloc();
    return a + b;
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
// mode: it would build no line.
bool ValidatedAdd(const ConversionSettings& settings) {
    const bool add = settings.RunMode == "S";
    if (!add && settings.RunMode != "D") {
        RaiseInvalidArgument(
            "処理の指定が正しくありません。-S（行番号を付ける）か -D（行番号を外す）を指定してください。");
    }
    return add;
}

[[noreturn]] void RaiseNoLine() {
    RaiseInvalidArgument("ファイルが空のため、行番号を付けたり外したりする行がありません。ファイルの内容を確認してください。");
}

size_t NumberWidth(const ConversionSettings& settings) {
    return static_cast<size_t>(std::max<int>(settings.NumLen, 0));
}

// Numbers lines one after the other: the current number, its digits, the digit test.
class Numbering {
public:
    Numbering(const ConversionSettings& settings, const NumberWordStripper& stripper)
        : stripper_(&stripper),
          width_(NumberWidth(settings)),
          limit_(DigitLimit(width_)),
          numbers_(settings.NumStart, settings.NumPitch) {}

    // Puts the line, from line to next (its CR LF, if it has one, included), with its old
    // number replaced by the current one, and moves on to the next number; the text may be
    // read up to readableEnd. False, having put nothing, when the current number has too many
    // digits.
    bool Line(const char* line, const char* lineEnd, const char* next, const char* readableEnd, PointerSink& sink) {
        if (!PutNumber(sink)) return false;
        const std::string_view kept = stripper_->Strip(std::string_view(line, static_cast<size_t>(lineEnd - line)));
        sink.Put(kept.data(), static_cast<size_t>(next - kept.data()), readableEnd);
        numbers_.Advance();
        return true;
    }

    // The start of a long line, whose end is still to come: its number and what it keeps of
    // lineStart. False, having put nothing, when the number has too many digits. EndLine
    // moves on to the next number once the line has ended.
    bool Start(std::string_view lineStart, PointerSink& sink) {
        if (!PutNumber(sink)) return false;
        const std::string_view kept = stripper_->Strip(lineStart);
        sink.Put(kept.data(), kept.size());
        return true;
    }
    void EndLine() { numbers_.Advance(); }

private:
    // The current number and its blank; false, having put nothing, when it has too many digits.
    bool PutNumber(PointerSink& sink) {
        const uint64_t magnitude = numbers_.RoundedMagnitude();
        const bool negative = numbers_.Negative();
        if (limit_ != 0 && !negative && magnitude >= limit_) return false;
        if (negative) {
            PutNumberText(sink, numbers_.Current(), width_);
        } else {
            digits_.MoveTo(magnitude);
            digits_.Put(sink, width_);
        }
        return true;
    }

    const NumberWordStripper* stripper_;
    size_t width_;
    uint64_t limit_;
    LineNumbers numbers_;
    NumberDigits digits_;
};

}  // namespace

// The state of a run between pieces: the numbers so far, the start of a line whose CR LF has
// not come yet, and the room the next part of the new text is written into.
class ConversionStream::Engine {
public:
    explicit Engine(const ConversionSettings& settings)
        : add_(ValidatedAdd(settings)),
          format_(settings.Format),
          stripper_(format_),
          longestNumber_(add_ ? LongestNumberText(NumberWidth(settings), settings) : 0),
          numbering_(settings, stripper_) {}

    ConversionOutcome Convert(std::string_view bytes) {
        NextOutput();
        if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        // Room for the unfinished line of the last piece, which ends in this one, and for the
        // lines of this piece, each at least its CR LF long.
        const size_t pieceLines = bytes.size() / 2 + 1;
        MakeRoom(CheckedSum(CheckedSum(pending_.size(), longestNumber_ + kUtf8Mark.size() + kLineBreak.size()),
                            SizeWithNumbers(bytes.size(), pieceLines, std::max<size_t>(longestNumber_, 1))));
        PointerSink sink(outputs_[current_].bytes.get());
        if (!markTaken_) {
            // A mark is recognised only whole: the first bytes wait until there are enough.
            pending_.append(bytes);
            if (pending_.size() < kUtf8Mark.size()) return ConversionOutcome::Converted;
            const std::string head = TakeMark(sink);
            ConvertBody(head, sink);
        } else {
            ConvertBody(bytes, sink);
        }
        outSize_ = static_cast<size_t>(sink.At() - outputs_[current_].bytes.get());
        return exceeded_ ? ConversionOutcome::DigitCountExceeded : ConversionOutcome::Converted;
    }

    ConversionOutcome Finish() {
        NextOutput();
        if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        MakeRoom(CheckedSum(pending_.size(), longestNumber_ + kUtf8Mark.size() + kLineBreak.size()));
        PointerSink sink(outputs_[current_].bytes.get());
        if (!markTaken_) {
            // A file shorter than a mark.
            const std::string head = TakeMark(sink);
            ConvertBody(head, sink);
            if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        }
        if (!sawLine_) RaiseNoLine();
        // The last line, which no CR LF ended.
        if (inLine_) {
            sink.PutShort(kLineBreak.data(), kLineBreak.size());
            inLine_ = false;
            if (add_) numbering_.EndLine();
        } else if (!pending_.empty()) {
            const char* line = pending_.data();
            const char* end = line + pending_.size();
            if (!ConvertLine(line, end, end, sink)) return ConversionOutcome::DigitCountExceeded;
            sink.PutShort(kLineBreak.data(), kLineBreak.size());
            pending_.clear();
        }
        outSize_ = static_cast<size_t>(sink.At() - outputs_[current_].bytes.get());
        return ConversionOutcome::Converted;
    }

    std::string_view Output() const { return {outputs_[current_].bytes.get(), outSize_}; }

private:
    // Puts the mark, if any, and returns the bytes after it, which were waiting in pending_.
    std::string TakeMark(PointerSink& sink) {
        markTaken_ = true;
        const size_t mark = LeadingByteOrderMark(pending_);
        sink.PutShort(pending_.data(), mark);
        std::string rest = pending_.substr(mark);
        pending_.clear();
        return rest;
    }

    void ConvertBody(std::string_view bytes, PointerSink& sink) {
        if (bytes.empty()) return;
        sawLine_ = true;
        const char* from = bytes.data();
        const char* const end = from + bytes.size();
        if (inLine_) {
            // A long line goes on: copied as it is up to its CR LF.
            const char* lf = LineEndAcross(lastWasReturn_, from, end);
            if (lf == nullptr) {
                sink.Put(from, bytes.size());
                lastWasReturn_ = end[-1] == '\r';
                return;
            }
            sink.Put(from, static_cast<size_t>(lf + 1 - from));
            inLine_ = false;
            if (add_) numbering_.EndLine();
            from = lf + 1;
        } else if (!pending_.empty()) {
            const char* lf = LineEndAcross(pending_.back() == '\r', from, end);
            if (lf == nullptr) {
                pending_.append(bytes);
                if (LongLineDecided()) StartLongLine(sink);
                return;
            }
            pending_.append(from, lf + 1);
            from = lf + 1;
            const char* line = pending_.data();
            const char* lineEnd = line + pending_.size();
            if (!ConvertLine(line, lineEnd - kLineBreak.size(), lineEnd, sink)) return;
            pending_.clear();
        }
        const char* rest = ConvertCompleteLines(from, end, sink);
        if (rest == nullptr) return;
        pending_.assign(rest, end);
        if (LongLineDecided()) StartLongLine(sink);
    }

    // Whether the line waiting in pending_ can start now. A final CR may be the first half of
    // the line's CR LF, which the line's bytes do not include: it cannot decide.
    bool LongLineDecided() const {
        std::string_view start = pending_;
        if (start.ends_with('\r')) start.remove_suffix(1);
        return stripper_.Decided(start);
    }

    // The LF that ends a line begun in an earlier piece: the first one after a CR, which may
    // be the last byte of that earlier piece (returnBefore). nullptr when the piece has none.
    static const char* LineEndAcross(bool returnBefore, const char* from, const char* end) {
        if (returnBefore && *from == '\n') return from;
        const char* lf = nullptr;
        ForEachCompleteLine(from, end, [&](const char*, const char*, const char* next) {
            lf = next - 1;
            return false;
        });
        return lf;
    }

    // The line waiting in pending_ has no CR LF yet, but its start decides what it keeps: its
    // number and its start go out now and the rest is copied as it comes, so that a line of
    // any length (a whole file with other line breaks) needs no more memory than a piece.
    void StartLongLine(PointerSink& sink) {
        if (add_) {
            if (!numbering_.Start(pending_, sink)) {
                exceeded_ = true;
                return;
            }
        } else {
            const std::string_view kept = stripper_.Strip(pending_);
            sink.Put(kept.data(), kept.size());
        }
        inLine_ = true;
        lastWasReturn_ = pending_.back() == '\r';
        pending_.clear();
    }

    // Converts the lines in [from, end) that end with CR LF; returns where the rest begins,
    // or nullptr when the digit count was exceeded.
    const char* ConvertCompleteLines(const char* from, const char* end, PointerSink& sink) {
        if (add_) {
            // On copies in local variables: the numbering state then stays in registers, where
            // as members every byte written through the sink might have changed it.
            Numbering numbering = numbering_;
            PointerSink out = sink;
            const char* rest = ForEachCompleteLine(from, end, [&](const char* line, const char* lineEnd, const char* next) {
                return numbering.Line(line, lineEnd, next, end, out);
            });
            numbering_ = numbering;
            sink = out;
            exceeded_ = rest == nullptr;
            return rest;
        }
        // Lines that keep their bytes are copied in runs, up to the next line that loses a number.
        const char* run = from;
        const char* rest = ForEachCompleteLine(from, end, [&](const char* line, const char* lineEnd, const char*) {
            const char* kept = stripper_.Strip(std::string_view(line, static_cast<size_t>(lineEnd - line))).data();
            if (kept != line) {
                sink.Put(run, static_cast<size_t>(line - run), end);
                run = kept;
            }
            return true;
        });
        sink.Put(run, static_cast<size_t>(rest - run));
        return rest;
    }

    // Puts one line, from line to next (its CR LF, if it has one, included), with its number
    // replaced or removed. False when the digit count is exceeded.
    bool ConvertLine(const char* line, const char* lineEnd, const char* next, PointerSink& sink) {
        if (add_) {
            exceeded_ = !numbering_.Line(line, lineEnd, next, next, sink);
            return !exceeded_;
        }
        const std::string_view kept = stripper_.Strip(std::string_view(line, static_cast<size_t>(lineEnd - line)));
        sink.Put(kept.data(), static_cast<size_t>(next - kept.data()));
        return true;
    }

    // The other of the two output buffers, so that the last output stays readable while
    // this call writes.
    void NextOutput() {
        current_ ^= 1;
        outSize_ = 0;
    }

    void MakeRoom(size_t size) {
        size = CheckedSum(size, PointerSink::kSlack);
        OutputBuffer& output = outputs_[current_];
        if (size <= output.capacity) return;
        // Not zero-filled: only what is written is read. Grown with some slack, so that
        // pieces of varying size do not allocate every time.
        const size_t capacity = std::max(size, output.capacity + output.capacity / 2);
        output.bytes = std::make_unique_for_overwrite<char[]>(capacity);
        output.capacity = capacity;
    }

    struct OutputBuffer {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
    };

    const bool add_;
    const NumberFormat format_;
    const NumberWordStripper stripper_;
    const size_t longestNumber_;  // with its blank; 0 when removing
    Numbering numbering_;
    bool markTaken_ = false;
    bool sawLine_ = false;
    bool exceeded_ = false;
    std::string pending_;  // the start of a line whose CR LF has not come yet
    bool inLine_ = false;  // a long line was started and goes on in the next piece
    bool lastWasReturn_ = false;  // and its last byte so far is a CR
    OutputBuffer outputs_[2];
    size_t current_ = 0;
    size_t outSize_ = 0;
};

ConversionStream::ConversionStream(const ConversionSettings& settings)
    : engine_(std::make_unique<Engine>(settings)) {}
ConversionStream::~ConversionStream() = default;
ConversionOutcome ConversionStream::Convert(std::string_view bytes) { return engine_->Convert(bytes); }
ConversionOutcome ConversionStream::Finish() { return engine_->Finish(); }
std::string_view ConversionStream::Output() const { return engine_->Output(); }

ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output) {
    output.clear();
    ConversionStream stream(settings);
    constexpr size_t kPiece = size_t{1} << 20;
    for (size_t at = 0; at < fileBytes.size(); at += kPiece) {
        if (stream.Convert(fileBytes.substr(at, kPiece)) == ConversionOutcome::DigitCountExceeded) {
            return ConversionOutcome::DigitCountExceeded;
        }
        output.append(stream.Output());
    }
    if (stream.Finish() == ConversionOutcome::DigitCountExceeded) return ConversionOutcome::DigitCountExceeded;
    output.append(stream.Output());
    // The write adds the final CR LF.
    output.resize(output.size() - kLineBreak.size());
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
