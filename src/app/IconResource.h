#pragma once
// Resource id of the program's icon (Icon.rc); the window class shows it.
#define IDI_APP 101
