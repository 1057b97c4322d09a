#include <string>
#include <string_view>

#include "app/Options_win.h"
#include "app/mainProc_win.h"
#include "files/WholeFile_win.h"
#include "settings/RunSettings.h"

// The run's file functions by their given names: where the file layer, which takes the path
// as a value, meets the run's global TargetFile. ReadWholeFile has a file of its own, so
// that the program, which never reads a file whole, does not carry it.
namespace mainProc {

void WriteWholeFile(std::string_view text) { WriteWholeFileAt(TargetFile, text); }

std::string MendTargetFile() { return MendFile(TargetFile); }

ConversionOutcome ConvertTargetFile(const ConversionSettings& settings) {
    return ConvertFile(TargetFile, settings, HistoryKept());
}

}  // namespace mainProc
