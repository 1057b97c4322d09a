/*
 * Explicitly instantiates ConvertCompleteLines for ANSI bytes with CR LF and with LF alone,
 * matching the extern template declarations in CompleteLines.h, so the other files use these
 * definitions.
 */
#include "conversion/CompleteLines.h"

namespace conversion {

namespace detail {

template const char* ConvertCompleteLines<ByteUnits, LineBreak::CrLf>(LineBreak, Numbering<ByteUnits>*,
                                                                      const NumberWordStripper&, const char*,
                                                                      const char*, PointerSink&);
template const char* ConvertCompleteLines<ByteUnits, LineBreak::Lf>(LineBreak, Numbering<ByteUnits>*,
                                                                    const NumberWordStripper&, const char*, const char*,
                                                                    PointerSink&);

}  // namespace detail

}  // namespace conversion
