/*
 * Turns a RewriteRecord into text and back. The text is a first line naming the format, one
 * key=value line per field in a fixed order, and a closing line, each ended by CRLF.
 * FormatRewriteRecord's key order, the kKeys table and ReadValue's case numbers must all agree.
 * Parsing is strict: any text that is not exactly one whole record yields no value.
 */
#include "files/RewriteRecord.h"

#include <charconv>

#include "base/Text.h"

namespace files {

namespace {

constexpr std::string_view kFirstLine = "zorvek rewrite 2";
// The last line: a record cut short lacks it.
constexpr std::string_view kLastLine = "end";
constexpr std::string_view kLineBreak = "\r\n";
// Indexed by the Stage value, so this order must match the enum.
constexpr std::string_view kStageNames[] = {"aside", "over"};

template <class Number>
bool ReadNumber(std::string_view text, Number& number) {
    // The whole text must be the number. "12x" fails, as does a value too large for the field,
    // such as pid 4294967296 for a 32-bit field, which from_chars reports as out of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadStage(std::string_view text, RewriteRecord::Stage& stage) {
    for (size_t i = 0; i < std::size(kStageNames); ++i) {
        if (text == kStageNames[i]) {
            // "aside" gives 0 (CopyingAside) and "over" gives 1 (WritingOver).
            stage = static_cast<RewriteRecord::Stage>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FormatRewriteRecord(const RewriteRecord& record) {
    const auto line = [](std::string_view key, std::string_view value) {
        return base::Joined({key, "=", value, kLineBreak});
    };
    return base::Joined({kFirstLine, kLineBreak, line("pid", std::to_string(record.processId)),
                         line("started", std::to_string(record.processStart)),
                         line("volume", std::to_string(record.volume)), line("index", std::to_string(record.fileIndex)),
                         line("stage", kStageNames[static_cast<size_t>(record.stage)]),
                         line("old", std::to_string(record.oldLength)), line("new", std::to_string(record.newLength)),
                         line("until", std::to_string(record.writesUntil)), line("target", record.target),
                         line("backup", record.backup), kLastLine, kLineBreak});
}

// One key's value into the record; false for a value that is not one.
static bool ReadValue(size_t key, std::string_view value, RewriteRecord& record) {
    // The key is the index into kKeys. The default case is only reached with 9 (backup), since the
    // parser stops once all keys are read.
    switch (key) {
        case 0:
            return ReadNumber(value, record.processId);
        case 1:
            return ReadNumber(value, record.processStart);
        case 2:
            return ReadNumber(value, record.volume);
        case 3:
            return ReadNumber(value, record.fileIndex);
        case 4:
            return ReadStage(value, record.stage);
        case 5:
            return ReadNumber(value, record.oldLength);
        case 6:
            return ReadNumber(value, record.newLength);
        case 7:
            return ReadNumber(value, record.writesUntil);
        case 8:
            record.target = value;
            return !value.empty();
        default:
            record.backup = value;
            return !value.empty();
    }
}

std::optional<RewriteRecord> ParseRewriteRecord(std::string_view text) {
    RewriteRecord record;
    // Each key once, in this order; paths never hold a line break.
    constexpr std::string_view kKeys[] = {"pid", "started", "volume", "index",  "stage",
                                          "old", "new",     "until",  "target", "backup"};
    size_t next = 0;
    size_t at = 0;
    bool first = true;
    bool ended = false;
    while (at < text.size()) {
        const size_t end = text.find(kLineBreak, at);
        // Text whose last line lacks CRLF fails, as does any line after the closing line.
        if (end == std::string_view::npos || ended) return std::nullopt;
        const std::string_view line = text.substr(at, end - at);
        at = end + kLineBreak.size();
        if (first) {
            if (line != kFirstLine) return std::nullopt;
            first = false;
            continue;
        }
        if (line == kLastLine) {
            ended = true;
            continue;
        }
        const size_t equals = line.find('=');
        // The value starts after the first '=', so a later '=' stays in the value. For example,
        // "pid=12" with next at 0 matches the key, reads 12 and moves next to 1. A missing,
        // repeated, reordered or extra key fails.
        if (equals == std::string_view::npos || next == std::size(kKeys) || line.substr(0, equals) != kKeys[next] ||
            !ReadValue(next, line.substr(equals + 1), record)) {
            return std::nullopt;
        }
        ++next;
    }
    // A record cut off after its "stage=over" line has no closing line and yields no value.
    if (!ended || next != std::size(kKeys)) return std::nullopt;
    return record;
}

}  // namespace files
