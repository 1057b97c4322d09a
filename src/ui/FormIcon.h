#pragma once

// The resource number of the program's icon, which the window class shows. The program's
// resources give the icon this number (app/IconResource.h); a Windows test holds the two equal.
inline constexpr int kFormIconResource = 101;
