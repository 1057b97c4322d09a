#pragma once
// Resource id of the program's icon: the resources (app/Zorvek.rc) give the icon this number,
// and the window class shows it. A macro, since the resource compiler reads it too.
#define IDI_APP 101
