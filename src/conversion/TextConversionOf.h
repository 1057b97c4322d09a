#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "base/ErrorRecord.h"
#include "conversion/CompleteLines.h"
#include "conversion/ConversionSettings.h"
#include "conversion/Encoding.h"
#include "conversion/LineEnds.h"
#include "conversion/NumberWord.h"
#include "conversion/Numbering.h"
#include "conversion/OutputBuffer.h"
#include "conversion/TextConversion.h"
#include "conversion/Utf16NumberWord.h"

namespace conversion {

namespace detail {

// Lines end at the file's own line break, which the stream does not know until it has seen
// the deciding units: so it goes on from what it has seen and starts again when it sees a
// higher-ranked break. Chosen over reading the file once beforehand to find its break, which
// an LF-only file (the whole file searched for a CR LF) would pay for with a second read:
// here a file with a CR LF in its first piece is sure at once and never starts again, as
// before; an LF-only file is sure of LF once its first piece has one, and each further piece
// costs one search for a CR, in the piece just read; only a file whose pieces disagree (LF
// alone first, CR LF further on) is read again, at most twice (CR, then LF, then CR LF).
// While the break is not sure, a number with too many digits or beyond the range is held
// back: a later CR LF may make fewer, longer lines.
template <class Units>
class TextConversionOf final : public TextConversion {
   public:
    TextConversionOf(const ConversionSettings& settings, bool add, const base::NumberFormat& format, LineBreak atLeast)
        : add_(add),
          format_(format),
          stripper_(format_),
          longestNumber_(add_ ? LongestNumberText(NumberWidth(settings), settings) : 0),
          numbering_(settings, stripper_),
          kind_(atLeast) {}

    size_t Room(size_t count) const override {
        // A carried byte and the count make whole units; each line is at least its break long.
        const size_t units = count / kUnit + 2;
        const size_t lines = kind_ == LineBreak::CrLf ? units / 2 + 1 : units + 1;
        const size_t numberBytes = std::max<size_t>(longestNumber_ * kUnit, 1);
        return CheckedSum(CheckedSum(pending_.size(), (longestNumber_ + 4) * kUnit),
                          SizeWithNumbers(count + kUnit, lines, numberBytes));
    }

    ConversionOutcome Convert(std::string_view bytes, PointerSink& sink) override {
        if (exceeded_ && !stopped_) return ConversionOutcome::DigitCountExceeded;
        if constexpr (kUnit == 2) {
            // A piece may end inside a unit: its first byte waits for the next piece.
            if (carried_ && !bytes.empty()) {
                const char unit[2] = {carry_, bytes.front()};
                carried_ = false;
                bytes.remove_prefix(1);
                const ConversionOutcome outcome = ConvertUnits(std::string_view(unit, 2), sink);
                if (outcome != ConversionOutcome::Converted) return outcome;
            }
            if (bytes.size() % 2 != 0) {
                carry_ = bytes.back();
                carried_ = true;
                bytes.remove_suffix(1);
            }
        }
        return ConvertUnits(bytes, sink);
    }

    ConversionOutcome Finish(PointerSink& sink) override {
        // A number with too many digits or past the range comes first, wherever it came from:
        // a stream that reports it before the end never sees an odd length.
        if (stopped_) {
            if (deferred_) std::rethrow_exception(deferred_);
            return ConversionOutcome::DigitCountExceeded;
        }
        if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        if (carried_) RaiseOddLength();
        if (!sawLine_) RaiseNoLine();
        // The last line, which no break ended. A text whose only break is a CR at its very
        // end is one line ended by that CR.
        const bool endedByReturn = kind_ == LineBreak::None && crBefore_;
        if (endedByReturn) kind_ = LineBreak::Cr;
        if (inLine_) {
            if (!endedByReturn) PutBreak(sink);
            inLine_ = false;
            if (add_) numbering_.EndLine();
        } else if (!pending_.empty()) {
            const char* line = pending_.data();
            const char* end = line + pending_.size();
            if (!ConvertLine(line, endedByReturn ? end - kUnit : end, end, sink)) {
                return ConversionOutcome::DigitCountExceeded;
            }
            if (!endedByReturn) PutBreak(sink);
            pending_.clear();
        }
        return ConversionOutcome::Converted;
    }

    LineBreak Break() const override { return kind_; }

   private:
    static constexpr size_t kUnit = Units::kUnit;
    using Stripper = NumberWordStripperFor<Units>;

    bool Sure() const { return kind_ == LineBreak::CrLf || kind_ == LineBreak::None; }
    static bool IsReturn(const char* at) { return Units::At(at) == '\r'; }
    size_t BreakSize() const { return (kind_ == LineBreak::CrLf ? 2 : 1) * kUnit; }
    void PutBreak(PointerSink& sink) const {
        const std::string_view bytes = BreakBytes<Units>(kind_);
        sink.PutShort(bytes.data(), bytes.size());
    }

    // Whole units.
    ConversionOutcome ConvertUnits(std::string_view bytes, PointerSink& sink) {
        if (bytes.empty()) return ConversionOutcome::Converted;
        sawLine_ = true;
        const char* const from = bytes.data();
        const char* const end = from + bytes.size();
        const bool crBefore = crBefore_;
        crBefore_ = IsReturn(end - kUnit);
        bool endAtReturn = false;  // the first break is a CR that ended the last piece
        if (kind_ == LineBreak::None) {
            kind_ = HighestBreak<Units>(from, end, crBefore);
            endAtReturn = kind_ == LineBreak::Cr && crBefore;
        } else if (kind_ != LineBreak::CrLf && HasHigherBreak<Units>(kind_, from, end, crBefore)) {
            kind_ = HighestBreak<Units>(from, end, crBefore);
            return ConversionOutcome::StartAgain;
        }
        if (stopped_) return ConversionOutcome::Converted;
        try {
            if (endAtReturn) EndLineAtReturn(sink);
            if (!exceeded_) Body(from, end, sink);
        } catch (const base::RaisedError&) {
            if (Sure()) throw;
            deferred_ = std::current_exception();
            stopped_ = true;
            return ConversionOutcome::Converted;
        }
        if (!exceeded_) return ConversionOutcome::Converted;
        if (Sure()) return ConversionOutcome::DigitCountExceeded;
        stopped_ = true;
        return ConversionOutcome::Converted;
    }

    // The text so far held no break but a CR at its end, which the break turned out to be:
    // the line waiting for its end has it.
    void EndLineAtReturn(PointerSink& sink) {
        if (inLine_) {
            inLine_ = false;
            if (add_) numbering_.EndLine();
        } else if (!pending_.empty()) {
            const char* line = pending_.data();
            const char* end = line + pending_.size();
            if (!ConvertLine(line, end - kUnit, end, sink)) return;
            pending_.clear();
        }
    }

    void Body(const char* from, const char* const end, PointerSink& sink) {
        if (inLine_) {
            // A long line goes on: copied as it is up to its break.
            const char* last = BreakAcross(lastWasReturn_, from, end);
            if (last == nullptr) {
                sink.Put(from, static_cast<size_t>(end - from));
                lastWasReturn_ = IsReturn(end - kUnit);
                return;
            }
            sink.Put(from, static_cast<size_t>(last + kUnit - from));
            inLine_ = false;
            if (add_) numbering_.EndLine();
            from = last + kUnit;
        } else if (!pending_.empty()) {
            const char* last = BreakAcross(IsReturn(pending_.data() + pending_.size() - kUnit), from, end);
            if (last == nullptr) {
                pending_.append(from, end);
                if (LongLineDecided()) StartLongLine(sink);
                return;
            }
            pending_.append(from, last + kUnit);
            from = last + kUnit;
            const char* line = pending_.data();
            const char* lineEnd = line + pending_.size();
            if (!ConvertLine(line, lineEnd - BreakSize(), lineEnd, sink)) return;
            pending_.clear();
        }
        const char* rest = CompleteLines(from, end, sink);
        if (rest == nullptr) return;
        pending_.assign(rest, end);
        if (LongLineDecided()) StartLongLine(sink);
    }

    // Whether the line waiting in pending_ can start now. A final CR may be the first half of
    // the line's CR LF, which the line's units do not include: it cannot decide.
    bool LongLineDecided() const {
        std::string_view start = pending_;
        if (!start.empty() && IsReturn(start.data() + start.size() - kUnit)) start.remove_suffix(kUnit);
        return stripper_.Decided(start);
    }

    // The last unit of the break that ends a line begun in an earlier piece; with CR LF its CR
    // may be the last unit of that earlier piece (returnBefore). nullptr when the piece has none.
    const char* BreakAcross(bool returnBefore, const char* from, const char* end) const {
        if (kind_ == LineBreak::CrLf && returnBefore && Units::At(from) == '\n') return from;
        const char* last = nullptr;
        ForEachCompleteLine<Units, LineBreak::None>(LineKind(), from, end,
                                                    [&](const char*, const char*, const char* next) {
                                                        last = next - kUnit;
                                                        return false;
                                                    });
        return last;
    }

    // The break that lines are cut at now: until the text shows one, CR LF.
    LineBreak LineKind() const { return kind_ == LineBreak::None ? LineBreak::CrLf : kind_; }

    // The line waiting in pending_ has no break yet, but its start decides what it keeps: its
    // number and its start go out now and the rest is copied as it comes, so that a line of
    // any length (a whole file without breaks) needs no more memory than a piece.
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
        lastWasReturn_ = IsReturn(pending_.data() + pending_.size() - kUnit);
        pending_.clear();
    }

    // The lines of [from, end) that end within it; returns where the rest begins, or nullptr
    // when the digit count was exceeded.
    const char* CompleteLines(const char* from, const char* end, PointerSink& sink) {
        const char* rest = LinesOfKind(from, end, sink);
        exceeded_ = rest == nullptr;
        return rest;
    }
    const char* LinesOfKind(const char* from, const char* end, PointerSink& sink) {
        Numbering<Units>* const numbering = add_ ? &numbering_ : nullptr;
        // ANSI text with CR LF, which nearly every file is, or LF alone, and UTF-16 text with
        // CR LF have a loop made for their break.
        if (LineKind() == LineBreak::CrLf) {
            return ConvertCompleteLines<Units, LineBreak::CrLf>(LineBreak::CrLf, numbering, stripper_, from, end, sink);
        }
        if constexpr (kUnit == 1) {
            if (LineKind() == LineBreak::Lf) {
                return ConvertCompleteLines<Units, LineBreak::Lf>(LineBreak::Lf, numbering, stripper_, from, end, sink);
            }
        }
        return ConvertCompleteLines<Units, LineBreak::None>(LineKind(), numbering, stripper_, from, end, sink);
    }

    // Puts one line, from line to next (its break, if it has one, included), with its number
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

    const bool add_;
    const base::NumberFormat format_;
    const Stripper stripper_;
    const size_t longestNumber_;  // units, with its blank; 0 when removing
    Numbering<Units> numbering_;
    LineBreak kind_;  // the highest break seen so far
    bool sawLine_ = false;
    bool exceeded_ = false;
    bool stopped_ = false;         // exceeded or raised while the break was not sure
    std::exception_ptr deferred_;  // what was raised then
    bool crBefore_ = false;        // the last unit so far is a CR
    std::string pending_;          // the start of a line whose break has not come yet
    bool inLine_ = false;          // a long line was started and goes on in the next piece
    bool lastWasReturn_ = false;   // and its last unit so far is a CR
    bool carried_ = false;         // a byte of a unit cut by the end of a piece
    char carry_ = 0;
};

}  // namespace detail

}  // namespace conversion
