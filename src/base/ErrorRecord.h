#pragma once
// The base layer (base/): errors and their numbers, fixed point, exact decimal, numeric text,
// text helpers and the background task, used by every other layer. How it fails: a value
// that cannot be made raises a RaisedError carrying its ErrorRecord (invalid argument,
// overflow), because the callers above handle errors in one place, not at every call; a
// question whose answer may be "none" (is this text a number?) returns an empty optional or
// false, which is an answer and not a failure. The background task hands what its thread
// threw to the caller that waits for it. SkipOnError is the one way to ignore a failure, for
// the places that skip a failing step and go on.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

// The run-time error as an error handler sees it. Number 0 means "no error".
struct ErrorRecord {
    int32_t Number = 0;
    std::string Source;       // UTF-8
    std::string Description;  // UTF-8
};

// The run-time error numbers the program raises and reports, all of them.
inline constexpr int32_t kErrInvalidArgument = 5;
inline constexpr int32_t kErrOverflow = 6;
inline constexpr int32_t kErrOutOfMemory = 7;
inline constexpr int32_t kErrInternal = 51;
inline constexpr int32_t kErrFileNotFound = 53;
inline constexpr int32_t kErrDeviceIo = 57;
inline constexpr int32_t kErrDiskFull = 61;
inline constexpr int32_t kErrPermissionDenied = 70;
inline constexpr int32_t kErrFileAccess = 75;
inline constexpr int32_t kErrInvalidFileFormat = 321;
inline constexpr const char* kAppName = "Zorvek";

// An error raised by a procedure; caught only where the program handles errors.
class RaisedError : public std::runtime_error {
   public:
    explicit RaisedError(ErrorRecord record) : std::runtime_error(record.Description), record_(std::move(record)) {}
    const ErrorRecord& Record() const noexcept { return record_; }

   private:
    ErrorRecord record_;
};

[[noreturn]] void RaiseInvalidArgument(std::string description = {});
[[noreturn]] void RaiseOverflow(std::string description = {});
// A file whose content cannot be what it says it is (a UTF-16 file cut inside a unit).
[[noreturn]] void RaiseInvalidFileFormat(std::string description);

// Memory ran out; the file is unchanged.
ErrorRecord OutOfMemoryRecord();
// An unforeseen failure inside a run; detail is the failure's own text, possibly empty.
ErrorRecord UnexpectedErrorRecord(std::string_view detail);
// The record of the exception being handled: to be called only inside a catch block.
ErrorRecord RecordOfCurrentException();

}  // namespace base
