// The floor for a whole-file rewrite: read the file whole, write it whole, nothing else.
// floor IN [OUT]: OUT defaults to IN, a rewrite in place.
#include <cstdio>
#include <exception>

#include "BenchIo.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IN [OUT]\n", argv[0]);
        return 2;
    }
    try {
        const bench::FileBytes bytes = bench::ReadWhole(argv[1]);
        bench::WriteWhole(argc > 2 ? argv[2] : argv[1], bytes.View());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
