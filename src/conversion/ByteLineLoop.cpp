#include "conversion/TextConversion.h"

namespace conversion {

namespace detail {

template const char* TextConversionOf<ByteUnits>::CompleteLinesEndingIn<LineBreak::CrLf>(const char*, const char*,
                                                                                         PointerSink&);

}  // namespace detail

}  // namespace conversion
