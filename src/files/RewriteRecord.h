#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// What a write over a file itself leaves beside its backup, so that a later run can tell
// which file it was, whose write it was, and whether the file is still exactly as that write
// left it: only then is the old content put back.
struct RewriteRecord {
    enum class Stage : uint8_t {
        CopyingAside,  // the file is untouched: the backup is being made
        WritingOver,   // the file's bytes are being replaced
    };
    uint32_t processId = 0;
    uint64_t processStart = 0;  // the process's creation time: a reused id is another process
    // The file by identity, so that every name of it finds the record and no other file does.
    uint32_t volume = 0;
    uint64_t fileIndex = 0;
    Stage stage = Stage::CopyingAside;
    uint64_t oldLength = 0;  // the backup's length
    uint64_t newLength = 0;  // while written over, the file is one of the two lengths
    // A FILETIME: the writer touches the file no later than this, and renews the record before
    // it would. A file written after it was written by someone else.
    uint64_t writesUntil = 0;
    std::string target;  // full paths, UTF-8; the target's only to name it to the user
    std::string backup;
    bool operator==(const RewriteRecord&) const = default;
};

std::string FormatRewriteRecord(const RewriteRecord& record);
// No value for a text that is not a whole record (cut short by a crash, or another file).
std::optional<RewriteRecord> ParseRewriteRecord(std::string_view text);

}  // namespace files
