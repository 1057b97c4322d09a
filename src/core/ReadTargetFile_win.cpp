/*
 * Reads the whole of TargetFile by passing its path to ReadWholeFileAt.
 */
#include <string>

#include "core/mainProc.h"
#include "files/WholeFile_win.h"
#include "settings/RunSettings.h"

namespace mainProc {

std::string ReadWholeFile() { return ReadWholeFileAt(TargetFile); }

}  // namespace mainProc
