#include "conversion/Utf16Conversion.h"

#include <string>
#include <utility>

#include "conversion/TextConversionOf.h"

namespace conversion {

namespace detail {

// The loop over UTF-16 lines for any break: LF and CR alone, and the rare numbers of the loop
// made for CR LF.
template const char* ConvertCompleteLines<Utf16Le, LineBreak::None>(LineBreak, Numbering<Utf16Le>*,
                                                                    const NumberWordStripperFor<Utf16Le>&, const char*,
                                                                    const char*, PointerSink&);

namespace {

// Swaps the two bytes of each unit in [from, end), whose length is even.
void SwapUnits(char* from, const char* end) {
    for (; from != end; from += 2) std::swap(from[0], from[1]);
}

// Big-endian text goes through the little-endian conversion: each piece is swapped into
// little-endian order, converted, and what came out is swapped back. Such files are rare, and
// the swaps cost two cheap passes where a conversion of its own would double the code of the
// UTF-16 path in the program.
class SwappedConversion final : public TextConversion {
   public:
    SwappedConversion(const ConversionSettings& settings, bool add, LineBreak atLeast)
        : little_(settings, add, settings.FormatUtf8, atLeast) {}

    size_t Room(size_t count) const override { return little_.Room(count); }

    ConversionOutcome Convert(std::string_view bytes, PointerSink& sink) override {
        // Only whole units are swapped: a byte that ends a piece inside a unit waits for the
        // next piece, and its unit goes first then.
        swapped_.clear();
        if (carried_ && !bytes.empty()) {
            swapped_.push_back(bytes.front());
            swapped_.push_back(carry_);
            carried_ = false;
            bytes.remove_prefix(1);
        }
        if (bytes.size() % 2 != 0) {
            carry_ = bytes.back();
            carried_ = true;
            bytes.remove_suffix(1);
        }
        const size_t start = swapped_.size();
        swapped_.append(bytes);
        SwapUnits(swapped_.data() + start, swapped_.data() + swapped_.size());
        return SwappedBack(sink, [&] { return little_.Convert(swapped_, sink); });
    }

    ConversionOutcome Finish(PointerSink& sink) override {
        return SwappedBack(sink, [&] {
            // A byte left over is a unit cut off by the end of the file: handed on as it is,
            // it makes the conversion report the odd length as for little-endian text.
            if (carried_) {
                carried_ = false;
                const ConversionOutcome outcome = little_.Convert(std::string_view(&carry_, 1), sink);
                if (outcome != ConversionOutcome::Converted) return outcome;
            }
            return little_.Finish(sink);
        });
    }

    LineBreak Break() const override { return little_.Break(); }

   private:
    template <class Step>
    static ConversionOutcome SwappedBack(PointerSink& sink, Step step) {
        char* const from = sink.At();
        const ConversionOutcome outcome = step();
        SwapUnits(from, sink.At());
        return outcome;
    }

    TextConversionOf<Utf16Le> little_;
    std::string swapped_;
    bool carried_ = false;
    char carry_ = 0;
};

}  // namespace

std::unique_ptr<TextConversion> Utf16TextConversion(bool bigEndian, const ConversionSettings& settings, bool add,
                                                    LineBreak atLeast) {
    if (bigEndian) return std::make_unique<SwappedConversion>(settings, add, atLeast);
    return std::make_unique<TextConversionOf<Utf16Le>>(settings, add, settings.FormatUtf8, atLeast);
}

}  // namespace detail

}  // namespace conversion
