#include "base/ErrorRecord.h"

void RaiseInvalidArgument(std::string description) {
    if (description.empty()) description = "プロシージャの呼び出し、または引数が不正です。";
    throw RaisedError({kErrInvalidArgument, kAppName, std::move(description), {}, 0});
}

void RaiseOverflow(std::string description) {
    if (description.empty()) description = "オーバーフローしました。";
    throw RaisedError({kErrOverflow, kAppName, std::move(description), {}, 0});
}

void RaiseInvalidFileFormat(std::string description) {
    throw RaisedError({kErrInvalidFileFormat, kAppName, std::move(description), {}, 0});
}
