#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a write over a file itself leaves beside its backup, so that a later run can tell
// whose write it was and put the old content back if that write never finished.
struct RewriteRecord {
    uint32_t processId = 0;
    uint64_t processStart = 0;  // the process's creation time: a reused id is another process
    uint64_t oldLength = 0;
    std::string target;  // full paths, UTF-8
    std::string backup;
    bool operator==(const RewriteRecord&) const = default;
};

std::string FormatRewriteRecord(const RewriteRecord& record);
// No value for a text that is not a whole record (cut short by a crash, or another file).
std::optional<RewriteRecord> ParseRewriteRecord(std::string_view text);
