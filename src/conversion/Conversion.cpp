/*
 * Converts whole buffers: stripping the number from one line, and converting a file held in memory
 * by feeding it to one ConversionStream in pieces of kConversionPieceBytes and then finishing the
 * stream.
 */
#include "conversion/Conversion.h"

#include "conversion/ConversionStream.h"
#include "conversion/NumberWord.h"
#include "conversion/OutputBuffer.h"

namespace conversion {

std::string_view StripLineNumber(std::string_view line, const base::NumberFormat& format) {
    return detail::NumberWordStripper(format).Strip(line);
}

ConversionOutcome BuildConvertedText(std::string_view fileBytes, const ConversionSettings& settings,
                                     std::string& output) {
    ConversionStream stream(settings);
    OutputBuffer piece;
    for (;;) {
        output.clear();
        ConversionOutcome outcome = ConversionOutcome::Converted;
        // The loop stops at the first outcome that is not Converted; empty fileBytes skip it and
        // go straight to Finish.
        for (size_t at = 0; at < fileBytes.size() && outcome == ConversionOutcome::Converted;
             at += kConversionPieceBytes) {
            outcome = stream.Convert(fileBytes.substr(at, kConversionPieceBytes), piece);
            output.append(piece.View());
        }
        // On StartAgain the output is cleared and every byte is fed again to the same stream.
        if (outcome == ConversionOutcome::StartAgain) continue;
        if (outcome == ConversionOutcome::DigitCountExceeded) return outcome;
        outcome = stream.Finish(piece);
        output.append(piece.View());
        return outcome;
    }
}

}  // namespace conversion
