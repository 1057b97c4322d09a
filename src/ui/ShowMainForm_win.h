#pragma once

// Creates MainForm on the first call, or the first after it was unloaded (filled from the
// run settings), and shows it without an owner and without waiting; later calls show the
// existing window again. Raises when the system refuses to create the window.
void ShowMainForm();
