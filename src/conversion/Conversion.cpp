#include "conversion/Conversion.h"

#include "conversion/ConversionStream.h"
#include "conversion/NumberWord.h"
#include "conversion/OutputBuffer.h"

namespace mainProc {

std::string_view StripLineNumber(std::string_view line, const NumberFormat& format) {
    return detail::NumberWordStripper(format).Strip(line);
}

ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output) {
    output.clear();
    ConversionStream stream(settings);
    OutputBuffer piece;
    for (size_t at = 0; at < fileBytes.size(); at += kConversionPieceBytes) {
        if (stream.Convert(fileBytes.substr(at, kConversionPieceBytes), piece) == ConversionOutcome::DigitCountExceeded) {
            return ConversionOutcome::DigitCountExceeded;
        }
        output.append(piece.View());
    }
    if (stream.Finish(piece) == ConversionOutcome::DigitCountExceeded) return ConversionOutcome::DigitCountExceeded;
    output.append(piece.View());
    // The write adds the final CR LF.
    output.resize(output.size() - kLineBreak.size());
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
