/*
 * Compiles the little-endian UTF-16 line loop for CR LF breaks here, in a translation unit of its
 * own.
 */
#include "conversion/CompleteLines.h"

namespace conversion {

namespace detail {

// Only the CR LF form is instantiated here; the LineBreak::None form is instantiated in
// Utf16Conversion.cpp.
template const char* ConvertCompleteLines<Utf16Le, LineBreak::CrLf>(LineBreak, Numbering<Utf16Le>*,
                                                                    const NumberWordStripperFor<Utf16Le>&, const char*,
                                                                    const char*, PointerSink&);

}  // namespace detail

}  // namespace conversion
