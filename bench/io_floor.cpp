// The I/O floor of a conversion: what reading a file and writing its new text costs with
// nothing in between. Reads IN in pieces of the size a run reads and writes OUT_BYTES bytes
// (the size of the new text; IN's size when not given) to OUT in pieces of the same size,
// with plain C file I/O as the conversion program uses, on one thread.
//   io_floor IN OUT [OUT_BYTES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "conversion/ConversionSettings.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s IN OUT [OUT_BYTES]\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::fprintf(stderr, "cannot open %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    long long left = -1;  // bytes still to write; -1: as many as were read
    if (argc > 3) left = std::atoll(argv[3]);
    constexpr size_t kPiece = conversion::kConversionPieceBytes;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    size_t got = 0;
    bool read = true;
    while (read || left > 0) {
        if (read) {
            got = std::fread(piece.get(), 1, kPiece, in);
            if (got == 0) {
                if (std::ferror(in)) {
                    std::fprintf(stderr, "cannot read %s\n", argv[1]);
                    return 1;
                }
                read = false;
                if (left < 0) break;
                continue;
            }
        }
        // The new text is longer than the file when numbers are added: the rest is written
        // once the file has been read, from the last piece.
        size_t count = read ? got : kPiece;
        if (left >= 0) count = std::min<size_t>(count, static_cast<size_t>(left));
        if (count == 0) {
            if (!read) break;
            continue;
        }
        if (std::fwrite(piece.get(), 1, count, out) != count) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        if (left >= 0) left -= static_cast<long long>(count);
    }
    std::fclose(in);
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
