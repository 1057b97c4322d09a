#include "files/WholeFile_win.h"

#include <string>
#include <utility>

#include "base/Text.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionPipeline.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/HeldTarget_win.h"
#include "files/HistoryEntry.h"
#include "files/InPlaceRewrite_win.h"
#include "files/PutInPlace_win.h"
#include "files/RunHistory_win.h"
#include "files/TempFile_win.h"
#include "platform/WinText_win.h"

namespace files {

WholeFileApi& FileApi() {
    static WholeFileApi api;
    return api;
}

namespace {

// Whether the new content is byte for byte the old, as its pieces are written: a run that
// changes nothing writes nothing, and the file keeps its identity, times and permissions.
// Looked at until the first difference, so that a run that changes the file pays for the
// comparison of one piece only.
class SameAsOld {
   public:
    SameAsOld(const WholeFileApi& api, const HeldTarget& target) : api_(api), target_(target) {}

    // On the writer thread, piece by piece; the result is read once the pipeline has ended.
    void Compare(uint64_t at, std::string_view written) {
        if (differs_) return;
        differs_ = true;
        if (at > target_.Size() || written.size() > target_.Size() - at) return;
        old_.resize(written.size());
        DWORD got = 0;
        const DWORD error =
            ReadAt(api_, target_.Held(), at, old_.data(), static_cast<DWORD>(old_.size()), got, Deadline(api_));
        differs_ = error != ERROR_SUCCESS || got != written.size() || std::string_view(old_) != written;
        if (differs_) std::string().swap(old_);
    }

    bool Same(const WholeFileApi& api, HANDLE temp) const {
        LARGE_INTEGER length = {};
        return !differs_ && api.GetSize(temp, &length) && static_cast<uint64_t>(length.QuadPart) == target_.Size();
    }

   private:
    const WholeFileApi& api_;
    const HeldTarget& target_;
    bool differs_ = false;
    std::string old_;
};

}  // namespace

MendOutcome MendFile(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    std::wstring path;
    if (ResolveFinalPath(api, FullPath(platform::Utf8ToWide(utf8Path)), path, Deadline(api)) != ERROR_SUCCESS)
        return {};
    return MendInterruptedRewrite(api, path);
}

conversion::ConversionOutcome ConvertFile(const std::string& utf8Path, const conversion::ConversionSettings& settings,
                                          bool keepHistory) {
    const WholeFileApi& api = FileApi();
    if (keepHistory) RemoveInterruptedKeeps();
    Rewrite rewrite(api, utf8Path);
    HeldTarget& target = rewrite.target;
    TempFile& temp = rewrite.temp;

    // Each piece has its own time for retries: a big file may take longer than that to read.
    const auto read = [&api, &target](uint64_t readAt, char* buffer, size_t capacity) -> size_t {
        DWORD got = 0;
        const DWORD error =
            ReadAt(api, target.Held(), readAt, buffer, static_cast<DWORD>(capacity), got, Deadline(api));
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, target.Name(), error);
        return got;
    };
    SameAsOld same(api, target);
    // For the history's entry, as the bytes go out: no second read, and no hashing at all for
    // a run that keeps no history.
    WrittenHash hash;
    // Runs on the writer thread: it sees only the caller's path, through the target.
    const auto write = [&api, &target, &same, &hash, keepHistory, file = temp.Handle()](uint64_t at,
                                                                                        std::string_view bytes) {
        const DWORD error = WriteAll(api, file, at, bytes, Deadline(api));
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, target.Name(), error);
        same.Compare(at, bytes);
        if (keepHistory) hash.Written(at, bytes);
    };
    // A file that turns out to break its lines otherwise is converted again from its start,
    // and the new file is then cut to the new content's length.
    const auto endAt = [&api, &target, &hash, file = temp.Handle()](uint64_t length) {
        const DWORD error = SetLength(api, file, length, Deadline(api));
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, target.Name(), error);
        hash.EndAt(length);
    };
    if (conversion::ConversionPipeline(read, write, endAt, conversion::PieceBytesFor(target.Size())).Run(settings) ==
        conversion::ConversionOutcome::DigitCountExceeded) {
        return conversion::ConversionOutcome::DigitCountExceeded;
    }
    if (!same.Same(api, temp.Handle())) {
        ReplacedContent replaced;
        PutInPlace(api, target, temp, rewrite.writeOver, keepHistory ? &replaced : nullptr);
        replaced.Record(api, target.Path(), target.Name(), settings.mode == conversion::ConversionMode::Add ? 'S' : 'D',
                        hash);
    }
    return conversion::ConversionOutcome::Converted;
}

}  // namespace files
