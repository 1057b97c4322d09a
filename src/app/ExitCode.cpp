#include "app/ExitCode.h"

#include "base/ErrorRecord.h"

namespace mainProc {

// What the file, the disk or the memory refused is the user's to mend (an invalid argument is
// how the conversion refuses an empty file or an unreadable attribute); an unforeseen failure
// is the program's own.
ExitCode ExitCodeOfError(int32_t errorNumber) {
    switch (errorNumber) {
        case kErrInvalidArgument:
        case kErrOverflow:
        case kErrOutOfMemory:
        case kErrFileNotFound:
        case kErrDeviceIo:
        case kErrDiskFull:
        case kErrPermissionDenied:
        case kErrFileAccess:
        case kErrInvalidFileFormat:
            return ExitCode::NotConverted;
        default:
            return ExitCode::Internal;
    }
}

}  // namespace mainProc
