#pragma once
#include <cstddef>
#include <string_view>

#include "conversion/Encoding.h"
#include "conversion/LineEnds.h"
#include "conversion/NumberWord.h"
#include "conversion/Numbering.h"
#include "conversion/OutputBuffer.h"
#include "conversion/Utf16NumberWord.h"

namespace conversion {

namespace detail {

#if defined(__SSE2__)
// The end of the whole blocks of [from, end) that lie at least kMargin bytes before end, or
// from when there are none. A line that ends before it can be read kMargin bytes past its
// start and past where its break ends, without a test of its own.
template <class Units, size_t kMargin>
const char* FarEnd(const char* from, const char* end) {
    constexpr size_t kBytes = kBlockSize * Units::kUnit;
    const auto size = static_cast<size_t>(end - from);
    return size < kMargin + kBytes ? from : from + (size - kMargin) / kBytes * kBytes;
}

// ConvertCompleteLines for the lines of ANSI text with a break of kind kKind that end
// before `far`, which is a block or more before end; returns where the rest begins, or
// nullptr when the digit count was exceeded.
template <LineBreak kKind>
ZORVEK_INLINE const char* ConvertFarLines(Numbering<ByteUnits>* numbering, const NumberWordStripper& stripper,
                                          const char* from, const char* far, const char* end, PointerSink& sink) {
    PointerSink out = sink;
    const char* rest = nullptr;
    if (numbering != nullptr) {
        Numbering<ByteUnits> local = *numbering;
        rest = local.template CountedLines<kKind, true>(kKind, from, far, end, out);
        *numbering = local;
    } else {
        const char* run = from;
        rest = ForEachCompleteLine<ByteUnits, kKind>(
            kKind, from, far, [&](const char* line, const char* lineEnd, const char*) __attribute__((always_inline)) {
                const char* kept =
                    stripper.StripReadable(std::string_view(line, static_cast<size_t>(lineEnd - line))).data();
                if (kept != line) {
                    out.PutReadable<Numbering<ByteUnits>::kLineBlock>(run, static_cast<size_t>(line - run));
                    run = kept;
                }
                return true;
            });
        out.Put(run, static_cast<size_t>(rest - run), end);
    }
    sink = out;
    return rest;
}
#endif

// Converts the lines in [from, end) that end with a break of kind kKind (None: the break
// `kind`, read at run time), numbering them with `numbering`, or removing their numbers when
// it is null; returns where the rest begins, or nullptr when the digit count was exceeded.
// Called once a piece and never inlined, so that the build can compile the loop of ANSI text
// with CR LF apart, for speed, and the rest for size.
template <class Units, LineBreak kKind>
[[gnu::noinline]] const char* ConvertCompleteLines(LineBreak kind, Numbering<Units>* numbering,
                                                   const NumberWordStripperFor<Units>& stripper, const char* from,
                                                   const char* end, PointerSink& sink) {
    if (kKind != LineBreak::None) kind = kKind;
#if defined(__SSE2__)
    // A loop made for one break of ANSI text takes the lines far from the end, where it reads
    // past them without testing how far it may; the last few go to the loop for any break.
    if constexpr (kKind != LineBreak::None && Units::kUnit == 1) {
        if (numbering == nullptr || numbering->Counting()) {
            // The number word is told from 16 bytes, a short line copied as a block of 64.
            const char* far = FarEnd<Units, Numbering<Units>::kLineBlock>(from, end);
            if (far != from) from = ConvertFarLines<kKind>(numbering, stripper, from, far, end, sink);
            if (from == nullptr) return nullptr;
        }
        return ConvertCompleteLines<Units, LineBreak::None>(kind, numbering, stripper, from, end, sink);
    }
#endif
    if (numbering != nullptr) {
        // On copies in local variables: the numbering state then stays in registers, where
        // behind a pointer every byte written through the sink might have changed it.
        Numbering<Units> local = *numbering;
        PointerSink out = sink;
        const char* rest = nullptr;
#if defined(__SSE2__)
        if (local.Counting()) {
            rest = local.template CountedLines<kKind>(kind, from, end, end, out);
            *numbering = local;
            sink = out;
            return rest;
        }
        // Numbers that are not counted as text (fractions, negative numbers, very long ones)
        // are rare: a loop made for one break leaves them to the loop for any break, so that
        // only the common lines take the room of a loop of their own.
        if constexpr (kKind != LineBreak::None) {
            return ConvertCompleteLines<Units, LineBreak::None>(kind, numbering, stripper, from, end, sink);
        }
#endif
        rest = ForEachCompleteLine<Units, kKind>(
            kind, from,
            end, [&](const char* line, const char* lineEnd, const char* next) __attribute__((always_inline)) {
                return local.Line(line, lineEnd, next, end, out);
            });
        *numbering = local;
        sink = out;
        return rest;
    }
    // Lines that keep their units are copied in runs, up to the next line that loses a number.
    const char* run = from;
    const char* rest = ForEachCompleteLine<Units, kKind>(
        kind, from, end, [&](const char* line, const char* lineEnd, const char*) __attribute__((always_inline)) {
            const char* kept = stripper.Strip(std::string_view(line, static_cast<size_t>(lineEnd - line)), end).data();
            if (kept != line) {
                sink.Put(run, static_cast<size_t>(line - run), end);
                run = kept;
            }
            return true;
        });
    sink.Put(run, static_cast<size_t>(rest - run));
    return rest;
}

// The loops over the lines of ANSI text with CR LF or LF alone, through which nearly every
// byte of nearly every file goes, are compiled in a file of their own (ByteLineLoop.cpp),
// which a build can optimise for speed while the rest is made small; the loop for any break
// goes with the rest (ConversionStream.cpp).
extern template const char* ConvertCompleteLines<ByteUnits, LineBreak::None>(LineBreak, Numbering<ByteUnits>*,
                                                                             const NumberWordStripper&, const char*,
                                                                             const char*, PointerSink&);
extern template const char* ConvertCompleteLines<ByteUnits, LineBreak::CrLf>(LineBreak, Numbering<ByteUnits>*,
                                                                             const NumberWordStripper&, const char*,
                                                                             const char*, PointerSink&);
extern template const char* ConvertCompleteLines<ByteUnits, LineBreak::Lf>(LineBreak, Numbering<ByteUnits>*,
                                                                           const NumberWordStripper&, const char*,
                                                                           const char*, PointerSink&);

// UTF-16 text (big-endian text is swapped into little-endian order) with CR LF likewise
// (Utf16LineLoop.cpp); its other breaks go with the rest (Utf16Conversion.cpp).
extern template const char* ConvertCompleteLines<Utf16Le, LineBreak::None>(LineBreak, Numbering<Utf16Le>*,
                                                                           const NumberWordStripperFor<Utf16Le>&,
                                                                           const char*, const char*, PointerSink&);
extern template const char* ConvertCompleteLines<Utf16Le, LineBreak::CrLf>(LineBreak, Numbering<Utf16Le>*,
                                                                           const NumberWordStripperFor<Utf16Le>&,
                                                                           const char*, const char*, PointerSink&);

}  // namespace detail

}  // namespace conversion
