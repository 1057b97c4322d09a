#include "conversion/ConversionStream.h"

#include <string>
#include <utility>

#include "base/ErrorRecord.h"
#include "conversion/Encoding.h"
#include "conversion/OutputBuffer.h"
#include "conversion/TextConversionOf.h"
#include "conversion/Utf16Conversion.h"

namespace conversion {

using namespace detail;

namespace detail {

void RaiseNoLine() {
    base::RaiseInvalidArgument(
        "ファイルが空のため、行番号を付けたり外したりする行がありません。ファイルの内容を確認してください。");
}

void RaiseOddLength() {
    base::RaiseInvalidFileFormat(
        "UTF-16 のファイルの長さが奇数です。最後の文字が途中で切れているため、行番号を付けたり外したりできません。"
        "ファイルは変更していません。エディタでファイルを開いて保存し直してから実行してください。");
}

// The loop over lines of ANSI text for any break: CR alone, and the rare numbers of the loops
// made for one break.
template const char* ConvertCompleteLines<ByteUnits, LineBreak::None>(LineBreak, Numbering<ByteUnits>*,
                                                                      const NumberWordStripper&, const char*,
                                                                      const char*, PointerSink&);

template void CountingText<1>::Carry();
template void CountingText<2>::Carry();

}  // namespace detail

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kLongestMark = kUtf8Mark.size();

enum class Encoding { Bytes, Utf16Le, Utf16Be };

// The byte-order mark in front of the text, which stays in front: numbers go after it and
// removing looks past it. FF FE and FE FF mark UTF-16 in either byte order; without a mark
// the text is bytes of the ANSI code page.
struct Mark {
    Encoding encoding = Encoding::Bytes;
    size_t size = 0;
};

Mark MarkOf(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return {Encoding::Utf16Le, 2};
    if (head.starts_with("\xFE\xFF")) return {Encoding::Utf16Be, 2};
    if (head.starts_with(kUtf8Mark)) return {Encoding::Bytes, kUtf8Mark.size()};
    return {};
}

std::unique_ptr<TextConversion> TextConversionFor(Encoding encoding, const ConversionSettings& settings, bool add,
                                                  LineBreak atLeast) {
    switch (encoding) {
        case Encoding::Utf16Le:
            return Utf16TextConversion(false, settings, add, atLeast);
        case Encoding::Utf16Be:
            return Utf16TextConversion(true, settings, add, atLeast);
        default:
            return std::make_unique<TextConversionOf<ByteUnits>>(settings, add, settings.Format, atLeast);
    }
}

}  // namespace

// The mark, then the text behind it in its encoding.
class ConversionStream::Engine {
   public:
    explicit Engine(const ConversionSettings& settings)
        : settings_(settings), add_(settings.mode == ConversionMode::Add) {}

    ConversionOutcome Convert(std::string_view bytes, OutputBuffer& output) {
        output.Size = 0;
        if (!text_) {
            // A mark is recognised only whole: the first bytes wait until there are enough.
            head_.append(bytes);
            if (head_.size() < kLongestMark) return ConversionOutcome::Converted;
            bytes = head_;
        }
        return Step(bytes, output, false);
    }

    ConversionOutcome Finish(OutputBuffer& output) {
        output.Size = 0;
        if (!text_) return Step(head_, output, true);  // a file shorter than a mark
        return Step({}, output, true);
    }

   private:
    ConversionOutcome Step(std::string_view bytes, OutputBuffer& output, bool last) {
        const bool starting = !text_;
        Mark mark;
        if (starting) {
            mark = MarkOf(bytes);
            text_ = TextConversionFor(mark.encoding, settings_, add_, atLeast_);
            bytes.remove_prefix(mark.size);
        }
        MakeRoom(output, CheckedSum(mark.size, text_->Room(bytes.size())));
        PointerSink sink(output.Bytes.get());
        if (starting) sink.PutShort(head_.data(), mark.size);
        ConversionOutcome outcome = text_->Convert(bytes, sink);
        head_.clear();
        if (outcome == ConversionOutcome::Converted && last) outcome = text_->Finish(sink);
        if (outcome == ConversionOutcome::StartAgain) {
            // The file is fed again from its start, with what was seen of its line break.
            atLeast_ = text_->Break();
            text_.reset();
            return outcome;
        }
        output.Size = static_cast<size_t>(sink.At() - output.Bytes.get());
        return outcome;
    }

    const ConversionSettings settings_;
    const bool add_;
    LineBreak atLeast_ = LineBreak::None;
    std::string head_;  // the first bytes, until the mark is known
    std::unique_ptr<TextConversion> text_;
};

ConversionStream::ConversionStream(const ConversionSettings& settings) : engine_(std::make_unique<Engine>(settings)) {}
ConversionStream::~ConversionStream() = default;
ConversionOutcome ConversionStream::Convert(std::string_view bytes, OutputBuffer& output) {
    return engine_->Convert(bytes, output);
}
ConversionOutcome ConversionStream::Finish(OutputBuffer& output) { return engine_->Finish(output); }

}  // namespace conversion
