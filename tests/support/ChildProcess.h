#pragma once
#include <string>

// Runs the program with the arguments (a path with blanks is quoted) and waits for it: its exit
// code, or -1 when it cannot start or does not end within 30 s (it is then ended).
long RunProgram(const std::wstring& program, const std::wstring& arguments);
