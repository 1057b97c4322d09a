#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ErrorRecord.h"
#include "base/FixedPoint.h"
#include "conversion/ConversionSettings.h"
#include "conversion/Encoding.h"
#include "conversion/LineEnds.h"
#include "conversion/NumberText.h"
#include "conversion/NumberWord.h"
#include "conversion/OutputBuffer.h"
#include "conversion/Utf16NumberWord.h"

namespace conversion {

namespace detail {

// The longest line-number text with its blank. The digit test keeps a number that is not
// negative within its width (at least one digit: 0 is written "0"); a negative one, which the
// options never let through, may take a sign and every digit.
inline size_t LongestNumberText(size_t width, const ConversionSettings& settings) {
    const bool mayBeNegative = settings.first.TenThousandths < 0 || settings.step.TenThousandths < 0;
    return (mayBeNegative ? 1 + std::max(width, kMaxDigits) : std::max<size_t>(width, 1)) + 1;
}

// The current number of an add run. Its rounded value is kept as a whole part and a
// fraction as long as no number can be negative, so that no line needs a 64-bit division,
// which 32-bit code makes a library call.
class LineNumbers {
   public:
    LineNumbers(base::FixedPoint start, base::FixedPoint pitch)
        : current_(start), pitch_(pitch), split_(start.TenThousandths >= 0 && pitch.TenThousandths >= 0) {
        if (split_) {
            whole_ = static_cast<uint64_t>(start.TenThousandths / base::FixedPoint::kScale);
            fraction_ = static_cast<uint32_t>(start.TenThousandths % base::FixedPoint::kScale);
            pitchWhole_ = static_cast<uint64_t>(pitch.TenThousandths / base::FixedPoint::kScale);
            pitchFraction_ = static_cast<uint32_t>(pitch.TenThousandths % base::FixedPoint::kScale);
        }
    }

    base::FixedPoint Current() const { return current_; }
    bool Negative() const { return current_.TenThousandths < 0; }
    uint64_t RoundedMagnitude() const {
        return split_ ? whole_ + (fraction_ >= kHalf ? 1 : 0) : detail::RoundedMagnitude(current_);
    }

    // Raises the overflow error when the next number leaves the fixed-point range.
    ZORVEK_INLINE void Advance() {
        if (__builtin_add_overflow(current_.TenThousandths, pitch_.TenThousandths, &current_.TenThousandths)) {
            base::RaiseOverflow("行番号が扱える範囲を超えました。開始番号か増分を小さくしてください。");
        }
        if (!split_) return;
        whole_ += pitchWhole_;
        fraction_ += pitchFraction_;
        if (fraction_ >= base::FixedPoint::kScale) {
            fraction_ -= base::FixedPoint::kScale;
            ++whole_;
        }
    }

   private:
    static constexpr uint32_t kHalf = base::FixedPoint::kScale / 2;
    base::FixedPoint current_;
    base::FixedPoint pitch_;
    bool split_;
    uint64_t whole_ = 0;
    uint32_t fraction_ = 0;
    uint64_t pitchWhole_ = 0;
    uint32_t pitchFraction_ = 0;
};

// The number text as units of a wider encoding: each character of the text becomes a unit.
// Numbers are short; a unit at a time is enough.
template <class Units>
class UnitSink {
   public:
    explicit UnitSink(PointerSink& sink) : sink_(sink) {}
    void PutShort(const char* text, size_t count) {
        char* at = sink_.Take(count * Units::kUnit);
        for (size_t i = 0; i < count; ++i, at += Units::kUnit) Units::Store(at, static_cast<unsigned char>(text[i]));
    }
    void PutWord(uint64_t word, size_t count) {
        char* at = sink_.Take(count * Units::kUnit);
        for (size_t i = 0; i < count; ++i, at += Units::kUnit) Units::Store(at, (word >> (8 * i)) & 0xFF);
    }
    void Fill(size_t count, char c) {
        char* at = sink_.Take(count * Units::kUnit);
        for (size_t i = 0; i < count; ++i, at += Units::kUnit) Units::Store(at, static_cast<unsigned char>(c));
    }

   private:
    PointerSink& sink_;
};

inline size_t NumberWidth(const ConversionSettings& settings) {
    return static_cast<size_t>(std::max<int>(settings.digits, 0));
}

// Numbers lines one after the other: the current number, its digits, the digit test.
template <class Units>
class Numbering {
   public:
    using Stripper = NumberWordStripperFor<Units>;

    Numbering(const ConversionSettings& settings, const Stripper& stripper)
        : stripper_(&stripper),
          width_(NumberWidth(settings)),
          limit_(DigitLimit(width_)),
          numbers_(settings.first, settings.step),
          counting_(CountingText<Units::kUnit>::Suits(settings.first, settings.step, width_)),
          text_(counting_ ? settings.first : base::FixedPoint{}, counting_ ? settings.step : base::FixedPoint{},
                counting_ ? width_ : 0) {}

    // Puts the line, from line to next (its CR LF, if it has one, included), with its old
    // number replaced by the current one, and moves on to the next number; the text may be
    // read up to readableEnd. False, having put nothing, when the current number has too many
    // digits.
    ZORVEK_INLINE bool Line(const char* line, const char* lineEnd, const char* next, const char* readableEnd,
                            PointerSink& sink) {
        if (!PutNumber(sink)) return false;
        const std::string_view kept =
            stripper_->StripEach(std::string_view(line, static_cast<size_t>(lineEnd - line)), readableEnd);
        sink.Put<kLineBlock>(kept.data(), static_cast<size_t>(next - kept.data()), readableEnd);
        Advance();
        return true;
    }

    bool Counting() const { return counting_; }

#if defined(__SSE2__)
    // Numbers the lines in [from, end) that end with a break of kind kKind, as Line would one
    // by one, for numbers counted as text (Counting): the text stays in registers (one for
    // bytes, two for UTF-16), and nothing that the loop writes may be taken for the sink's
    // position or the text. The text may be read up to readableEnd; with kFar, the loop may
    // read sixteen bytes at every line's start and a block of kLineBlock where what it keeps
    // of it begins, without looking. Returns where the rest begins, or nullptr when the digit
    // count is exceeded.
    template <LineBreak kKind, bool kFar = false>
    ZORVEK_INLINE const char* CountedLines(LineBreak kind, const char* from, const char* end, const char* readableEnd,
                                           PointerSink& sink) {
        using Text = CountingText<Units::kUnit>;
        constexpr bool kWide = Text::kBlocks == 2;
        PointerSink out = sink;
        bool exceeded = text_.Exceeded();
        const Stripper& stripper = *stripper_;
        const size_t bytes = text_.Bytes();
        const __m128i step = text_.StepBlock(0);
        const __m128i stepHigh = kWide ? text_.StepBlock(Text::kBlocks - 1) : step;
        // '9' in each unit: in UTF-16 the high bytes, 0, are never above theirs.
        const __m128i nines = kWide ? _mm_set1_epi16('9') : _mm_set1_epi8('9');
        __m128i text = text_.Block(0);
        __m128i textHigh = text_.Block(Text::kBlocks - 1);
        const char* rest = ForEachCompleteLine<Units, kKind>(
            kind, from,
            end, [&](const char* line, const char* lineEnd, const char* next) __attribute__((always_inline)) {
                if (exceeded) return false;
                const auto at = reinterpret_cast<__m128i*>(out.Take(bytes));
                _mm_storeu_si128(at, text);
                if constexpr (kWide) _mm_storeu_si128(at + 1, textHigh);
                const std::string_view whole(line, static_cast<size_t>(lineEnd - line));
                if constexpr (kFar) {
                    const std::string_view kept = stripper.StripEachReadable(whole);
                    out.PutReadable<kLineBlock>(kept.data(), static_cast<size_t>(next - kept.data()));
                } else {
                    const std::string_view kept = stripper.StripEach(whole, readableEnd);
                    out.Put<kLineBlock>(kept.data(), static_cast<size_t>(next - kept.data()), readableEnd);
                }
                const __m128i moved = _mm_add_epi8(text, step);
                __m128i over = _mm_cmpgt_epi8(moved, nines);
                __m128i movedHigh = textHigh;
                if constexpr (kWide) {
                    movedHigh = _mm_add_epi8(textHigh, stepHigh);
                    over = _mm_or_si128(over, _mm_cmpgt_epi8(movedHigh, nines));
                }
                if (_mm_movemask_epi8(over) == 0) {
                    text = moved;
                    textHigh = movedHigh;
                    return true;
                }
                Store(text, textHigh);
                text_.Carry();
                text = text_.Block(0);
                textHigh = text_.Block(Text::kBlocks - 1);
                exceeded = text_.Exceeded();
                return true;
            });
        Store(text, textHigh);
        sink = out;
        return rest;
    }
#endif

    // The start of a long line, whose end is still to come: its number and what it keeps of
    // lineStart. False, having put nothing, when the number has too many digits. EndLine
    // moves on to the next number once the line has ended.
    bool Start(std::string_view lineStart, PointerSink& sink) {
        if (!PutNumber(sink)) return false;
        const std::string_view kept = stripper_->Strip(lineStart);
        sink.Put(kept.data(), kept.size());
        return true;
    }
    void EndLine() { Advance(); }

    // A line of UTF-16 is twice as many bytes as in ANSI: a short one is copied as one block
    // of twice the size.
    static constexpr size_t kLineBlock = 64 * Units::kUnit;

   private:
#if defined(__SSE2__)
    ZORVEK_INLINE void Store(__m128i text, __m128i textHigh) {
        text_.SetBlock(0, text);
        if constexpr (CountingText<Units::kUnit>::kBlocks == 2) text_.SetBlock(1, textHigh);
    }
#endif

    ZORVEK_INLINE void Advance() {
        if (counting_) {
            text_.Advance();
        } else {
            numbers_.Advance();
        }
    }

    // The current number and its blank; false, having put nothing, when it has too many digits.
    ZORVEK_INLINE bool PutNumber(PointerSink& sink) {
        if (counting_) {
            if (text_.Exceeded()) return false;
            sink.PutBlock<CountingText<Units::kUnit>::kBlockBytes>(text_.Text(), text_.Bytes());
            return true;
        }
        const uint64_t magnitude = numbers_.RoundedMagnitude();
        const bool negative = numbers_.Negative();
        if (limit_ != 0 && !negative && magnitude >= limit_) return false;
        if constexpr (Units::kUnit == 1) {
            PutDigits(sink, magnitude, negative);
        } else {
            UnitSink<Units> units(sink);
            PutDigits(units, magnitude, negative);
        }
        return true;
    }

    template <class Sink>
    void PutDigits(Sink& sink, uint64_t magnitude, bool negative) {
        if (negative) {
            PutNumberText(sink, numbers_.Current(), width_);
        } else {
            digits_.MoveTo(magnitude);
            digits_.Put(sink, width_);
        }
    }

    const Stripper* stripper_;
    size_t width_;
    uint64_t limit_;
    LineNumbers numbers_;
    NumberDigits digits_;
    bool counting_;  // whole numbers kept as their text (text_), else numbers_ and digits_
    CountingText<Units::kUnit> text_;
};

}  // namespace detail

}  // namespace conversion
