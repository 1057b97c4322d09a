#include "conversion/ConversionStream.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/ErrorRecord.h"
#include "conversion/LineEnds.h"
#include "conversion/Numbering.h"
#include "conversion/NumberWord.h"
#include "conversion/OutputBuffer.h"

namespace mainProc {

using namespace detail;

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";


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

}  // namespace

// The state of a run between pieces: the numbers so far, the start of a line whose CR LF has
// not come yet.
class ConversionStream::Engine {
public:
    explicit Engine(const ConversionSettings& settings)
        : add_(ValidatedAdd(settings)),
          format_(settings.Format),
          stripper_(format_),
          longestNumber_(add_ ? LongestNumberText(NumberWidth(settings), settings) : 0),
          numbering_(settings, stripper_) {}

    ConversionOutcome Convert(std::string_view bytes, OutputBuffer& output) {
        output.Size = 0;
        if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        // Room for the unfinished line of the last piece, which ends in this one, and for the
        // lines of this piece, each at least its CR LF long.
        const size_t pieceLines = bytes.size() / 2 + 1;
        MakeRoom(output,
                 CheckedSum(CheckedSum(pending_.size(), longestNumber_ + kUtf8Mark.size() + kLineBreak.size()),
                            SizeWithNumbers(bytes.size(), pieceLines, std::max<size_t>(longestNumber_, 1))));
        PointerSink sink(output.Bytes.get());
        if (!markTaken_) {
            // A mark is recognised only whole: the first bytes wait until there are enough.
            pending_.append(bytes);
            if (pending_.size() < kUtf8Mark.size()) return ConversionOutcome::Converted;
            const std::string head = TakeMark(sink);
            ConvertBody(head, sink);
        } else {
            ConvertBody(bytes, sink);
        }
        output.Size = static_cast<size_t>(sink.At() - output.Bytes.get());
        return exceeded_ ? ConversionOutcome::DigitCountExceeded : ConversionOutcome::Converted;
    }

    ConversionOutcome Finish(OutputBuffer& output) {
        output.Size = 0;
        if (exceeded_) return ConversionOutcome::DigitCountExceeded;
        MakeRoom(output, CheckedSum(pending_.size(), longestNumber_ + kUtf8Mark.size() + kLineBreak.size()));
        PointerSink sink(output.Bytes.get());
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
        output.Size = static_cast<size_t>(sink.At() - output.Bytes.get());
        return ConversionOutcome::Converted;
    }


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
};

ConversionStream::ConversionStream(const ConversionSettings& settings)
    : engine_(std::make_unique<Engine>(settings)) {}
ConversionStream::~ConversionStream() = default;
ConversionOutcome ConversionStream::Convert(std::string_view bytes, OutputBuffer& output) {
    return engine_->Convert(bytes, output);
}
ConversionOutcome ConversionStream::Finish(OutputBuffer& output) { return engine_->Finish(output); }

}  // namespace mainProc
