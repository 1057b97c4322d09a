#pragma once

// Creates MainForm on the first call (filled from the run settings) and shows it without
// an owner and without waiting; later calls show the existing window again.
void ShowMainForm();
