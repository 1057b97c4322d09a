#pragma once
#include <string>
#include <string_view>

#include "conversion/Conversion.h"

namespace mainProc {
// Start-up: loads the options, reads the command line, then converts the named file at
// once or shows the window.
void Main();
// Converts TargetFile by RunMode (callers have tested both). Ends the process after a
// completed run; returns after the digit-count message or a reported error.
void RunConversion();
// The whole content of TargetFile as raw bytes. Retries a failing step for a few seconds,
// then raises the error.
std::string ReadWholeFile();
// Replaces the content of TargetFile with text and CR LF, so that either the old or the new
// content is in the file, never a mix. Retries like ReadWholeFile.
void WriteWholeFile(std::string_view text);
// Converts TargetFile by the settings and writes the new content as WriteWholeFile does,
// streaming the file through the conversion into a new file that replaces it, so that a
// run holds only a piece of the file in memory; a file that must keep its identity (linked,
// or in a folder that refuses new files) is converted whole and written over itself. On
// DigitCountExceeded or an error the file is unchanged.
ConversionOutcome ConvertTargetFile(const ConversionSettings& settings);
}  // namespace mainProc
