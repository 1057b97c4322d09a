#include "window/MainForm.h"

// Placeholder until the window exists.
void ShowMainForm() {}
