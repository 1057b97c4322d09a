#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace conversion {

// The encodings a file's text may be in, as the conversion sees them: the size of a unit and
// how a unit is read and written. The text is never decoded: units are compared with the few
// characters that matter (CR, LF, the blank, digits and separators) and copied as they are.
// For the small steps of the loop over a file's lines: as calls, which the compiler leaves
// them as once they are templates over the unit, they cost as much as the work they do.
#define ZORVEK_INLINE [[gnu::always_inline]] inline

namespace detail {

// Bytes of the ANSI code page (or UTF-8 behind its mark). CR, LF and the blank are single
// bytes in every ANSI code page and never the second byte of a double-byte character.
struct ByteUnits {
    static constexpr size_t kUnit = 1;
    static constexpr bool kBigEndian = false;
    static uint32_t At(const char* at) { return static_cast<unsigned char>(*at); }
    static void Store(char* at, uint32_t value) { *at = static_cast<char>(value); }
};

// UTF-16 in the file's byte order. CR, LF and the blank are whole units; surrogate halves
// never equal them, so pairs and lone halves alike pass through as any other unit.
template <bool BigEndian>
struct Utf16Units {
    static constexpr size_t kUnit = 2;
    static constexpr bool kBigEndian = BigEndian;
    // One load of the unit (the processors this runs on are little-endian).
    static uint32_t At(const char* at) {
        uint16_t unit = 0;
        std::memcpy(&unit, at, sizeof unit);
        return BigEndian ? __builtin_bswap16(unit) : unit;
    }
    static void Store(char* at, uint32_t value) {
        at[BigEndian ? 0 : 1] = static_cast<char>(value >> 8);
        at[BigEndian ? 1 : 0] = static_cast<char>(value & 0xFF);
    }
};
using Utf16Le = Utf16Units<false>;
using Utf16Be = Utf16Units<true>;

// The line break of a text, ranked: the highest one the text holds anywhere is its own. CR LF
// first, as it always was; a text with no break at all is one line and ends with CR LF.
enum class LineBreak : uint8_t { None, Cr, Lf, CrLf };

// The break's units as bytes in the encoding; None writes CR LF.
template <class Units>
std::string_view BreakBytes(LineBreak kind) {
    static constexpr char kBytes[][4] = {
        {'\r', '\n'},        // bytes
        {'\r', 0, '\n', 0},  // UTF-16 LE
        {0, '\r', 0, '\n'},  // UTF-16 BE
    };
    const char* text = Units::kUnit == 1 ? kBytes[0] : Units::kBigEndian ? kBytes[2] : kBytes[1];
    switch (kind) {
        case LineBreak::Cr:
            return {text, Units::kUnit};
        case LineBreak::Lf:
            return {text + Units::kUnit, Units::kUnit};
        default:
            return {text, 2 * Units::kUnit};
    }
}

}  // namespace detail

}  // namespace conversion
