#pragma once
#include <windows.h>

#include <cstdint>

#include "files/WholeFile_win.h"

namespace files {

// Called before each piece goes over the target of a copy; a failure stops the copy.
class BeforeWrite {
   public:
    virtual DWORD Renew() = 0;

   protected:
    ~BeforeWrite() = default;
};

// Gives target exactly the first length bytes of source, flushed, copied a piece at a time
// through piece (kConversionPieceBytes long). Each piece has its own time for retries: a big
// file takes longer than that to copy. lease, when given, is renewed before each piece and
// before the length is set.
DWORD CopyWhole(const WholeFileApi& api, HANDLE source, HANDLE target, uint64_t length, char* piece,
                BeforeWrite* lease = nullptr);

}  // namespace files
