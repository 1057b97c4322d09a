#include "files/FileErrors.h"

#include <string>

#include "base/Text.h"

namespace files {

namespace {

// One category of failure: the error number the record carries, and the reason sentence that
// follows the one naming what failed.
struct FileProblem {
    int32_t number;
    const char* reason;  // the problem and what the user can do about it
};

// Several codes share a category, and an unlisted code falls to kErrFileAccess with a generic
// reason; for example, kBadNetName gives kErrFileNotFound and the not-found reason. The sharing
// and access cases carry the same number with different reasons, so a caller testing only the
// number cannot tell them apart.
FileProblem Classify(uint32_t error) {
    using namespace WinError;
    switch (error) {
        // Another program holds the file: the reason tells the user to close it there, or to turn
        // off the editor's file lock.
        case kSharingViolation:
        case kLockViolation:
        case kUserMappedFile:
            return {base::kErrPermissionDenied,
                    "ほかのプログラムがファイルを使用中で、書き込みを許していません。そのプログラムでファイルを"
                    "閉じてから、もう一度実行してください。エディターで開いたままにしておくには、エディターの"
                    "ファイルロック（開いているファイルをほかのプログラムに書き換えさせない設定）をオフにして"
                    "ください。"};
        case kAccessDenied:
        case kDeletePending:
            return {base::kErrPermissionDenied,
                    "アクセスが拒否されました。ファイルとフォルダーのアクセス権限を確認してください。"};
        case kWriteProtect:
            return {base::kErrPermissionDenied, "ディスクが書き込み禁止になっています。"};
        case kFileNotFound:
        case kPathNotFound:
        case kInvalidDrive:
        case kBadNetPath:
        case kBadNetName:
        case kInvalidName:
        case kBadPathName:
        case kDirectory:
            return {base::kErrFileNotFound,
                    "ファイルが見つかりません。ファイルが移動または削除されていないか確認してください。"};
        case kDiskFull:
        case kHandleDiskFull:
        case kDiskQuotaExceeded:
            return {base::kErrDiskFull,
                    "ディスクの空き容量が足りません。空き容量を増やしてから、もう一度実行してください。"};
        case kNotEnoughMemory:
        case kOutOfMemory:
            return {base::kErrOutOfMemory,
                    "メモリが足りません。ほかのプログラムを終了してから、もう一度実行してください。"};
        case kCrc:
        case kWriteFault:
        case kReadFault:
        case kGenFailure:
        case kNetNameDeleted:
        case kIoDevice:
            return {base::kErrDeviceIo,
                    "ディスクまたはネットワークで入出力エラーが発生しました。ドライブや接続を確認してください。"};
        default:
            return {base::kErrFileAccess, "ファイルにアクセスできませんでした。"};
    }
}

// A run opens the file for reading and writing at once, so that nobody writes it between
// the two: another program that only forbids writing makes the read fail too. The user is
// told what was refused, the write, not that the file could not be read.
bool IsHeldByAnotherProgram(uint32_t error) {
    using namespace WinError;
    return error == kSharingViolation || error == kLockViolation || error == kUserMappedFile;
}

// A path as the user writes it: without the prefix \\?\ (or \\?\UNC\) of a resolved path.
std::string Shown(std::string_view utf8Path) {
    // The UNC form is tested first, or the plain prefix would leave "UNC\" in front:
    // "\\?\UNC\srv\share\a.txt" drops its 8-character prefix and gets "\\" back, giving
    // "\\srv\share\a.txt".
    if (utf8Path.starts_with("\\\\?\\UNC\\")) return "\\\\" + std::string(utf8Path.substr(8));
    // "\\?\C:\a.txt" loses its 4 characters and shows as "C:\a.txt".
    if (utf8Path.starts_with("\\\\?\\")) return std::string(utf8Path.substr(4));
    return std::string(utf8Path);
}

// When a copy kept for the user goes away by itself.
std::string LeftoverNote() {
    // kLeftoverDays goes in through base::FullWidth; only the two informational texts append this
    // note.
    return base::Joined({"このファイルは、作成から", base::FullWidth(std::to_string(kLeftoverDays)),
                         "日たつと次の実行のときに削除されます。"});
}

std::string WindowsErrorNote(uint32_t error) {
    return base::Joined({"（Windows のエラー番号 ", std::to_string(error), "）"});
}

}  // namespace

bool IsLastingFileError(uint32_t windowsError) {
    // A file that is not there, a full disk or too little memory stay so for a while; so do
    // a protected disk, a file too large for the disk and a request the disk cannot do.
    switch (Classify(windowsError).number) {
        case base::kErrFileNotFound:
        case base::kErrDiskFull:
        case base::kErrOutOfMemory:
            return true;
        default:
            break;
    }
    using namespace WinError;
    // These three need their own test: kWriteProtect is filed under kErrPermissionDenied, and the
    // other two fall to the generic kErrFileAccess.
    return windowsError == kWriteProtect || windowsError == kFileTooLarge || windowsError == kNotSupported;
}

// The number and reason come from Classify. When another program holds the file, the wording is
// "could not rewrite" even for a read. The closing sentence differs by action: "unchanged" for a
// read, "original content kept" for a write.
base::ErrorRecord FileErrorRecord(FileAction action, std::string_view utf8Path, uint32_t windowsError) {
    const FileProblem problem = Classify(windowsError);
    const bool read = action == FileAction::Read;
    const char* failed = IsHeldByAnotherProgram(windowsError) ? "」を書き換えられませんでした。"
                         : read                               ? "」を読み込めませんでした。"
                                                              : "」に書き込めませんでした。";
    return {problem.number, base::kAppName,
            base::Joined({"ファイル「", Shown(utf8Path), failed, problem.reason,
                          read ? "ファイルは変更されていません。" : "ファイルは元の内容のままです。",
                          WindowsErrorNote(windowsError)})};
}

void RaiseFileError(FileAction action, std::string_view utf8Path, uint32_t windowsError) {
    throw base::RaisedError(FileErrorRecord(action, utf8Path, windowsError));
}

// For a rewrite that broke off and could not be undone: the message names the backup holding the
// old content, which the user must restore by hand.
base::ErrorRecord FileErrorRecordWithBackup(std::string_view utf8Path, uint32_t windowsError,
                                            std::string_view utf8BackupPath) {
    const FileProblem problem = Classify(windowsError);
    return {
        problem.number, base::kAppName,
        base::Joined({"ファイル「", Shown(utf8Path), "」への書き込みが途中で失敗し、元に戻すこともできませんでした。",
                      problem.reason, "元の内容は「", Shown(utf8BackupPath),
                      "」に保存してあります。そのファイルから元に戻してください。", WindowsErrorNote(windowsError)})};
}

// The number still comes from Classify, but the message always blames something that is not a
// file, such as a folder, at the target's name.
base::ErrorRecord NewContentKeptRecord(std::string_view utf8Path, uint32_t windowsError,
                                       std::string_view utf8KeptPath) {
    return {Classify(windowsError).number, base::kAppName,
            base::Joined(
                {"ファイル「", Shown(utf8Path),
                 "」を新しい内容で置き換えられませんでした。その名前には、いまファイルではないもの（フォルダーなど）"
                 "があります。",
                 "新しい内容は「", Shown(utf8KeptPath),
                 "」に保存してあります。そのファイルの名前を変えて使ってください。", WindowsErrorNote(windowsError)})};
}

base::ErrorRecord ChangedMeanwhileRecord(std::string_view utf8Path) {
    return {
        base::kErrPermissionDenied, base::kAppName,
        base::Joined(
            {"ファイル「", Shown(utf8Path),
             "」は、処理の途中でほかのプログラムに書き換えられました。その内容を失わないよう、書き込みをやめました。"
             "ファイルはそのプログラムが書いた内容のままです。もう一度実行してください。"})};
}

// For a previous run that stopped mid-rewrite and whose restore has now failed; the user is
// pointed to the backup path.
base::ErrorRecord InterruptedRewriteRecord(std::string_view utf8Path, uint32_t windowsError,
                                           std::string_view utf8BackupPath) {
    const FileProblem problem = Classify(windowsError);
    return {
        problem.number, base::kAppName,
        base::Joined({"前回の処理が途中で終わっていたため、ファイル「", Shown(utf8Path),
                      "」は書きかけのままです。処理前の内容に戻そうとしましたが、できませんでした。", problem.reason,
                      "処理前の内容は「", Shown(utf8BackupPath),
                      "」に保存してあります。そのファイルから元に戻してください。", WindowsErrorNote(windowsError)})};
}

// Plain text rather than a record: the file was restored, and the content found before restoring
// is named by utf8FoundPath.
std::string InterruptedRewriteMendedText(std::string_view utf8Path, std::string_view utf8FoundPath) {
    return base::Joined({"前回の処理が途中で終わっていたため、ファイル「", Shown(utf8Path),
                         "」を処理前の内容に戻しました。戻す前の内容は「", Shown(utf8FoundPath),
                         "」に保存してあります。", LeftoverNote()});
}

// Plain text for when the file was rewritten after the interrupted run, so it is left as it is and
// the backup path is only offered.
std::string InterruptedRewriteKeptText(std::string_view utf8Path, std::string_view utf8BackupPath) {
    return base::Joined({"前回の処理が途中で終わっていましたが、ファイル「", Shown(utf8Path),
                         "」はその後に書き換えられていたため、元に戻していません。ファイルはいまの内容のままです。"
                         "処理前の内容は「",
                         Shown(utf8BackupPath), "」に保存してあります。必要なら、そこから取り出してください。",
                         LeftoverNote()});
}

// The folder meant to hold the pre-rewrite copy refused the write, so the message says the target
// still has its original content.
base::ErrorRecord RecoveryFolderErrorRecord(std::string_view utf8Path, uint32_t windowsError,
                                            std::string_view utf8Folder) {
    const FileProblem problem = Classify(windowsError);
    return {problem.number, base::kAppName,
            base::Joined({"ファイル「", Shown(utf8Path), "」の処理前の内容を控えておくフォルダー「", Shown(utf8Folder),
                          "」に書き込めませんでした。", problem.reason, "ファイル「", Shown(utf8Path),
                          "」は元の内容のままです。", WindowsErrorNote(windowsError)})};
}

base::ErrorRecord SettingsSaveErrorRecord(std::string_view utf8Path, SettingsProblem problem, uint32_t windowsError) {
    std::string text = "オプションを保存できませんでした。";
    // The read-only and folder problems keep this number; only CannotWrite takes Classify's.
    int32_t number = base::kErrPermissionDenied;
    switch (problem) {
        case SettingsProblem::ReadOnly:
            text += base::Joined(
                {"設定ファイル「", Shown(utf8Path),
                 "」が読み取り専用になっています。読み取り専用を解除してから、もう一度保存してください。"});
            break;
        case SettingsProblem::Folder:
            text += base::Joined({"「", Shown(utf8Path),
                                  "」は設定ファイルではなくフォルダーです。そのフォルダーの名前を変えるか移動してから、"
                                  "もう一度保存してください。"});
            break;
        case SettingsProblem::CannotWrite: {
            const FileProblem cause = Classify(windowsError);
            number = cause.number;
            text += base::Joined({"設定ファイル「", Shown(utf8Path), "」に書き込めません。", cause.reason});
            break;
        }
    }
    // A folder at the settings name is not a settings file, so "unchanged" is not said of it.
    if (problem != SettingsProblem::Folder) text += "設定ファイルは変更されていません。";
    if (problem == SettingsProblem::CannotWrite) text += WindowsErrorNote(windowsError);
    return {number, base::kAppName, std::move(text)};
}

// A holding program gets a settings-specific reason in place of Classify's editor advice. The
// defaults are written into the text as 5, 100 and 100 and must stay in step with kDefaultNumLen,
// kDefaultNumStart and kDefaultNumPitch.
std::string SettingsLoadFailedText(std::string_view utf8Path, uint32_t windowsError) {
    const char* reason =
        IsHeldByAnotherProgram(windowsError)
            ? "ほかのプログラムが設定ファイルを使用中です。そのプログラムで設定ファイルを閉じてください。"
            : Classify(windowsError).reason;
    return base::Joined({"設定ファイル「", Shown(utf8Path), "」を読み込めませんでした。", reason,
                         "今回は既定の設定（桁数 5、始まり 100、増分値 100）で続けます。",
                         WindowsErrorNote(windowsError)});
}

}  // namespace files
