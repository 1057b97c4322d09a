/*
 * Reads the whole file that TargetFile names, through ReadWholeFileAt.
 */
#include <string>

#include "app/mainProc_win.h"
#include "files/WholeFile_win.h"
#include "settings/RunSettings.h"

namespace mainProc {

std::string ReadWholeFile() { return ReadWholeFileAt(TargetFile); }

}  // namespace mainProc
