#include "conversion/TextConversion.h"

namespace mainProc::detail {

template const char* TextConversionOf<ByteUnits>::CompleteLinesEndingIn<LineBreak::CrLf>(const char*, const char*,
                                                                                         PointerSink&);

}  // namespace mainProc::detail
