#pragma once
#include <memory>
#include <string_view>

#include "conversion/ConversionSettings.h"
#include "conversion/OutputBuffer.h"

namespace conversion {

// The conversion a piece of the file at a time, so that a run holds neither the whole file
// nor its new text in memory: feed the file's bytes in order to Convert, then call Finish.
// Each call writes the next part of the new text into the buffer it is given (what the
// buffer held is lost), ending with the line break of its last line. When Convert returns
// StartAgain, feed the file again from its start: the new text begins afresh. Raises as
// BuildConvertedText: a wrong mode at construction, a UTF-16 file of odd length or no line at
// all from Finish. After DigitCountExceeded or a raised error the output so far must not be
// written.
class ConversionStream {
   public:
    explicit ConversionStream(const ConversionSettings& settings);
    ConversionStream(const ConversionStream&) = delete;
    ConversionStream& operator=(const ConversionStream&) = delete;
    ~ConversionStream();

    ConversionOutcome Convert(std::string_view bytes, OutputBuffer& output);
    ConversionOutcome Finish(OutputBuffer& output);

   private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace conversion
