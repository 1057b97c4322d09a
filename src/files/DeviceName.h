#pragma once
#include <string_view>

namespace files {

// True when the path's last name is one of the devices that Windows finds in every folder
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), in any case, with or
// without an extension or blanks before it, or when the path is in the device namespace
// (\\.\). Such a path names no file that could be converted.
bool NamesDevice(std::string_view utf8Path);

}  // namespace files
