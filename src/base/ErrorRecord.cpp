/*
 * Builds the error records the program raises and reports, each with kAppName as its source.
 * RecordOfCurrentException turns the exception in hand into one record.
 */
#include "base/ErrorRecord.h"

#include <exception>
#include <new>

#include "base/Text.h"

namespace base {

void RaiseInvalidArgument(std::string description) {
    // An empty description gets a default text for this number.
    if (description.empty()) description = "プロシージャの呼び出し、または引数が不正です。";
    throw RaisedError({kErrInvalidArgument, kAppName, std::move(description)});
}

void RaiseOverflow(std::string description) {
    if (description.empty()) description = "オーバーフローしました。";
    throw RaisedError({kErrOverflow, kAppName, std::move(description)});
}

void RaiseInvalidFileFormat(std::string description) {
    throw RaisedError({kErrInvalidFileFormat, kAppName, std::move(description)});
}

ErrorRecord OutOfMemoryRecord() {
    return {kErrOutOfMemory, kAppName,
            "メモリが足りません。ほかのプログラムを終了してから、もう一度実行してください。"
            "ファイルは変更されていません。"};
}

ErrorRecord UnexpectedErrorRecord(std::string_view detail) {
    std::string text = "予期しないエラーが発生しました。";
    if (!detail.empty()) text += Joined({"（", detail, "）"});
    return {kErrInternal, kAppName, std::move(text)};
}

ErrorRecord RecordOfCurrentException() {
    // Rethrowing sorts the exception by type. RaisedError is tested before std::exception, which
    // it derives from, so it keeps its own record.
    try {
        throw;
    } catch (const RaisedError& error) {
        return error.Record();
    } catch (const std::bad_alloc&) {
        return OutOfMemoryRecord();
    } catch (const std::exception& error) {
        return UnexpectedErrorRecord(error.what());
    } catch (...) {
        return UnexpectedErrorRecord({});
    }
}

}  // namespace base
