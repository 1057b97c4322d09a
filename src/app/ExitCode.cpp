#include "app/ExitCode.h"

#include "base/ErrorRecord.h"

namespace app {

// What the file, the disk or the memory refused is the user's to mend (an invalid argument is
// how the conversion refuses an empty file or an unreadable attribute); an unforeseen failure
// is the program's own.
ExitCode ExitCodeOfError(int32_t errorNumber) {
    switch (errorNumber) {
        case base::kErrInvalidArgument:
        case base::kErrOverflow:
        case base::kErrOutOfMemory:
        case base::kErrFileNotFound:
        case base::kErrDeviceIo:
        case base::kErrDiskFull:
        case base::kErrPermissionDenied:
        case base::kErrFileAccess:
        case base::kErrInvalidFileFormat:
            return ExitCode::NotConverted;
        default:
            return ExitCode::Internal;
    }
}

}  // namespace app
