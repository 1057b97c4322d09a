#include "conversion/CompleteLines.h"

namespace mainProc::detail {

template const char* ConvertCompleteLines<ByteUnits, LineBreak::CrLf>(LineBreak, Numbering<ByteUnits>*,
                                                                      const NumberWordStripper&, const char*,
                                                                      const char*, PointerSink&);

}  // namespace mainProc::detail
