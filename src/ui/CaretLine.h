#pragma once
#include <cstdint>

namespace ui {

// The position just after the selection, from the packed result of EM_GETSEL read as a
// signed 32-bit value: the quotient by 65536, truncated toward zero.
int32_t PositionAfterSelection(int32_t packedSelection);

struct SelectionRequest {
    int32_t Start = 0;
    int32_t End = 0;
};

// The EM_SETSEL request that selects the caret's line: from the line's first position to
// one before the next line's (-2 when there is no next line: the end of the text).
SelectionRequest CaretLineRequest(int32_t lineStart, int32_t nextLineStart);

}  // namespace ui
