#pragma once

namespace subBase {
// Unloads every loaded window of the program.
void UnloadAllForms();
}  // namespace subBase
