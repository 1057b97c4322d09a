/*
 * Converts between UTF-8 and UTF-16 by hand. The decoder takes each sequence's length from its
 * lead byte, checks the second byte's narrower range and the later bytes' continuation form, and
 * emits U+FFFD for any bad or cut sequence. The encoder joins surrogate pairs and writes each code
 * point through AppendUtf8.
 */
#include "base/Utf16.h"

#include <cstdint>

namespace base {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The bytes a sequence of this lead byte has; 0 for a byte that begins none.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0x80..0xC1 give 0: continuation bytes, or leads whose two-byte forms would be overlong; 0xF5
    // and up would exceed U+10FFFF.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 0;
}

// The second byte's range is narrower after some leads: no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool FitsSecond(unsigned char lead, unsigned char second) {
    // For example, after lead E0 the second byte must be A0..BF, so the overlong E0 80 80 is
    // rejected.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high;
}

void AppendUtf8(std::string& utf8, uint32_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | code >> 18);
        utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const size_t length = SequenceLength(lead);
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        size_t taken = 1;
        for (; taken < length && at + taken < utf8.size(); ++taken) {
            const auto next = static_cast<unsigned char>(utf8[at + taken]);
            if (taken == 1 ? !FitsSecond(lead, next) : (next & 0xC0) != 0x80) break;
            code = code << 6 | (next & 0x3F);
        }
        // A byte that broke the sequence is not consumed, so it is read again as the next lead; a
        // length-0 byte consumes only itself.
        at += taken;
        if (taken < length || length == 0) {
            units += kReplacement;
        } else if (code >= 0x10000) {
            // For U+1F600, code minus 0x10000 is 0xF600, giving the pair D83D, DE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string utf8;
    utf8.reserve(utf16.size());
    for (size_t at = 0; at < utf16.size(); ++at) {
        uint32_t code = utf16[at];
        if (code >= 0xD800 && code < 0xE000) {
            // Only a high surrogate directly followed by a low one pairs; a lone low one, or a
            // high one at the end, becomes U+FFFD without consuming the next unit.
            const bool paired =
                code < 0xDC00 && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] < 0xE000;
            if (paired) {
                code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++at] - 0xDC00);
            } else {
                code = kReplacement;
            }
        }
        AppendUtf8(utf8, code);
    }
    return utf8;
}

}  // namespace base
