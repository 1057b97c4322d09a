#pragma once
// Resource id of the program's icon (Zorvek.rc); the window class shows it.
#define IDI_APP 101
