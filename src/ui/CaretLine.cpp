/*
 * Arithmetic for selecting the caret's line in an edit control.
 */
#include "ui/CaretLine.h"

namespace ui {

// For example, 0x00050003 gives 5.
int32_t PositionAfterSelection(int32_t packedSelection) { return packedSelection / 65536; }

SelectionRequest CaretLineRequest(int32_t lineStart, int32_t nextLineStart) { return {lineStart, nextLineStart - 1}; }

}  // namespace ui
