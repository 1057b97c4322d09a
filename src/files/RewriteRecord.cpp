#include "files/RewriteRecord.h"

#include <charconv>

#include "base/Text.h"

namespace {

constexpr std::string_view kFirstLine = "zorvek rewrite 1";
// The last line: a record cut short when its writer died lacks it.
constexpr std::string_view kLastLine = "end";
constexpr std::string_view kLineBreak = "\r\n";

template <class Number>
bool ReadNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::string FormatRewriteRecord(const RewriteRecord& record) {
    return Joined({kFirstLine, kLineBreak, "pid=", std::to_string(record.processId), kLineBreak,
                   "started=", std::to_string(record.processStart), kLineBreak,
                   "length=", std::to_string(record.oldLength), kLineBreak, "target=", record.target, kLineBreak,
                   "backup=", record.backup, kLineBreak, kLastLine, kLineBreak});
}

std::optional<RewriteRecord> ParseRewriteRecord(std::string_view text) {
    RewriteRecord record;
    // Each key once, in this order; paths never hold a line break.
    constexpr std::string_view kKeys[] = {"pid", "started", "length", "target", "backup"};
    size_t next = 0;
    size_t at = 0;
    bool first = true;
    bool ended = false;
    while (at < text.size()) {
        const size_t end = text.find(kLineBreak, at);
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
        if (equals == std::string_view::npos || next == std::size(kKeys) || line.substr(0, equals) != kKeys[next]) {
            return std::nullopt;
        }
        const std::string_view value = line.substr(equals + 1);
        bool good = true;
        switch (next) {
            case 0:
                good = ReadNumber(value, record.processId);
                break;
            case 1:
                good = ReadNumber(value, record.processStart);
                break;
            case 2:
                good = ReadNumber(value, record.oldLength);
                break;
            case 3:
                record.target = value;
                good = !value.empty();
                break;
            case 4:
                record.backup = value;
                good = !value.empty();
                break;
        }
        if (!good) return std::nullopt;
        ++next;
    }
    if (!ended || next != std::size(kKeys)) return std::nullopt;
    return record;
}
