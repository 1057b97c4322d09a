#pragma once
#include <string>
#include <string_view>

#include "conversion/Conversion.h"

namespace mainProc {
// Start-up: loads the options, reads the command line, then converts the named file at
// once or shows the window.
void Main();
// Where a run was started: a run from the window brings the window back after an error.
enum class RunFrom { CommandLine, Window };
// Converts TargetFile by RunMode (callers have tested both). Ends the process after a
// completed run; returns after the digit-count message or a reported error.
void RunConversion(RunFrom from);
// The whole content of TargetFile as raw bytes. Retries a failing step for a few seconds,
// then raises the error.
std::string ReadWholeFile();
// Replaces the content of TargetFile with text and CR LF, so that either the old or the new
// content is in the file, never a mix. Retries like ReadWholeFile.
void WriteWholeFile(std::string_view text);
// Mends what an interrupted run left on TargetFile; a Japanese text saying what was done,
// or empty when there was nothing to mend.
std::string MendTargetFile();
// Converts TargetFile by the settings and writes the new content as WriteWholeFile does,
// streaming the file through the conversion into a new file that then takes its place (or
// is copied over it where the file must keep its identity), so that a run holds only a
// piece of the file in memory. The file is held from the first read to the last write:
// others may read it meanwhile, nobody else may write it. A link is followed: the file it
// names is converted and the link stays. On DigitCountExceeded or an error the file is
// unchanged.
ConversionOutcome ConvertTargetFile(const ConversionSettings& settings);
}  // namespace mainProc
