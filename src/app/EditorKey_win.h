#pragma once
// The reload key for the editor that started the tool, and for no other program.
#include <cstdint>

namespace app {

// Start-up says so when the command line named a file: only then was the tool started by an
// editor that waits for the key.
void ExpectEditorKey(bool expected);
// Finds the editor's process (EditorProcessOf) once, when the key is expected; runs beside
// the conversion, so that the key does not wait for it.
void NoteEditorProcess();
// Presses the key when it is expected and the window in front belongs to the editor's
// process; otherwise sends nothing.
void PressKeyForEditor(uint8_t virtualKey);

}  // namespace app
