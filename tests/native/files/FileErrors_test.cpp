#include "files/FileErrors.h"

#include <gtest/gtest.h>

// Each case pairs a Windows code with the expected base number and a phrase for the problem;
// 1234567 is a code with no case of its own, so it gets kErrFileAccess and the generic wording.
TEST(FileErrorRecord, NamesFileProblemAndWindowsNumber) {
    struct Case {
        files::FileAction action;
        uint32_t windowsError;
        int32_t number;
        const char* problem;
    } cases[] = {
        {files::FileAction::Read, files::WinError::kSharingViolation, base::kErrPermissionDenied, "使用中"},
        {files::FileAction::Write, files::WinError::kLockViolation, base::kErrPermissionDenied, "使用中"},
        {files::FileAction::Write, files::WinError::kAccessDenied, base::kErrPermissionDenied, "アクセスが拒否"},
        {files::FileAction::Read, files::WinError::kFileNotFound, base::kErrFileNotFound, "見つかりません"},
        {files::FileAction::Write, files::WinError::kDiskFull, base::kErrDiskFull, "空き容量"},
        {files::FileAction::Write, files::WinError::kHandleDiskFull, base::kErrDiskFull, "空き容量"},
        {files::FileAction::Read, files::WinError::kCrc, base::kErrDeviceIo, "入出力エラー"},
        {files::FileAction::Write, 1234567, base::kErrFileAccess, "アクセスできませんでした"},
    };
    for (const auto& c : cases) {
        const base::ErrorRecord record = files::FileErrorRecord(c.action, "C:\\文書\\a.txt", c.windowsError);
        const std::string& text = record.Description;
        EXPECT_EQ(record.Number, c.number) << c.windowsError;
        // Every record carries the same fixed Source string, whatever the action or code.
        EXPECT_EQ(record.Source, "Zorvek");
        EXPECT_NE(text.find("「C:\\文書\\a.txt」"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        // The Windows code is written in decimal right before a full-width closing parenthesis.
        EXPECT_NE(text.find("エラー番号 " + std::to_string(c.windowsError) + "）"), std::string::npos) << text;
        // Held by another program, it is the write that was refused, whatever step met it.
        const char* failed = c.number == base::kErrPermissionDenied && c.windowsError != files::WinError::kAccessDenied
                                 ? "書き換えられません"
                             : c.action == files::FileAction::Read ? "読み込めません"
                                                                   : "書き込めません";
        // So a sharing violation met while reading still reports that the file could not be
        // rewritten, while access denied while reading reports that it could not be read.
        EXPECT_NE(text.find(failed), std::string::npos) << text;
        // The user learns that nothing was lost.
        EXPECT_NE(text.find(c.action == files::FileAction::Read ? "変更されていません" : "元の内容のまま"),
                  std::string::npos);
    }
}

// When the original could not be put back, the message names the backup path where it was saved
// and must not say the file is unchanged.
TEST(FileErrorRecord, BackupPathNamedWhenTheUndoFailed) {
    const base::ErrorRecord record =
        files::FileErrorRecordWithBackup("C:\\a.txt", files::WinError::kIoDevice, "C:\\Temp\\zvk1.tmp");
    // kIoDevice maps to kErrDeviceIo, the same number kCrc gets.
    EXPECT_EQ(record.Number, base::kErrDeviceIo);
    EXPECT_NE(record.Description.find("「C:\\Temp\\zvk1.tmp」に保存"), std::string::npos);
    EXPECT_EQ(record.Description.find("元の内容のまま"), std::string::npos);
}

// Neither record may tell the user that the old content is in place: it is not.
TEST(FileErrorRecord, KeptNewContentAndChangedFileSayWhereTheContentIs) {
    const base::ErrorRecord kept =
        files::NewContentKeptRecord("C:\\a.txt", files::WinError::kAccessDenied, "C:\\a.txt.zorvek-new");
    // Access denied maps to kErrPermissionDenied here, as it does in FileErrorRecord.
    EXPECT_EQ(kept.Number, base::kErrPermissionDenied);
    EXPECT_NE(kept.Description.find("「C:\\a.txt.zorvek-new」に保存"), std::string::npos);
    const base::ErrorRecord changed = files::ChangedMeanwhileRecord("C:\\a.txt");
    EXPECT_NE(changed.Description.find("「C:\\a.txt」"), std::string::npos);
    EXPECT_NE(changed.Description.find("そのプログラムが書いた内容のまま"), std::string::npos);
    for (const base::ErrorRecord& record : {kept, changed}) {
        EXPECT_EQ(record.Description.find("元の内容のまま"), std::string::npos) << record.Description;
    }
}

// After an earlier run was cut off in a write over the file: what was done, or where the old
// content is when it could not be put back.
TEST(InterruptedRewrite, SaysWhatBecameOfTheFile) {
    // Both interrupted-rewrite texts must carry the same 14-day phrase, written in full-width
    // digits.
    const std::string mended = files::InterruptedRewriteMendedText("C:\\文書\\a.txt", "C:\\r\\zorvek-2-0.found");
    for (const char* words :
         {"「C:\\文書\\a.txt」を処理前の内容に戻しました", "「C:\\r\\zorvek-2-0.found」に保存", "１４日"}) {
        EXPECT_NE(mended.find(words), std::string::npos) << words << " not in: " << mended;
    }
    const std::string kept = files::InterruptedRewriteKeptText("C:\\文書\\a.txt", "C:\\r\\zorvek-1-0.backup");
    for (const char* words : {"「C:\\文書\\a.txt」", "元に戻していません", "いまの内容のまま",
                              "「C:\\r\\zorvek-1-0.backup」に保存", "１４日"}) {
        EXPECT_NE(kept.find(words), std::string::npos) << words << " not in: " << kept;
    }

    const base::ErrorRecord record = files::InterruptedRewriteRecord(
        "C:\\文書\\a.txt", files::WinError::kSharingViolation, "C:\\r\\zorvek-1-0.backup");
    // A sharing violation maps to kErrPermissionDenied, and the text shows its code as 32.
    EXPECT_EQ(record.Number, base::kErrPermissionDenied);
    for (const char* words :
         {"「C:\\文書\\a.txt」", "書きかけ", "使用中", "「C:\\r\\zorvek-1-0.backup」に保存", "エラー番号 32）"}) {
        EXPECT_NE(record.Description.find(words), std::string::npos) << words << " not in: " << record.Description;
    }
}

// Missing files or paths, a full disk, a bad name and low memory count as lasting. Sharing and
// lock violations, access denied, a user-mapped file and a deleted network name do not.
TEST(IsLastingFileError, WaitsOnlyForWhatCanPass) {
    for (uint32_t lasting : {files::WinError::kFileNotFound, files::WinError::kPathNotFound, files::WinError::kDiskFull,
                             files::WinError::kInvalidName, files::WinError::kNotEnoughMemory}) {
        EXPECT_TRUE(files::IsLastingFileError(lasting)) << lasting;
    }
    for (uint32_t passing :
         {files::WinError::kSharingViolation, files::WinError::kLockViolation, files::WinError::kAccessDenied,
          files::WinError::kUserMappedFile, files::WinError::kNetNameDeleted}) {
        EXPECT_FALSE(files::IsLastingFileError(passing)) << passing;
    }
}

// ReadOnly and Folder take 0 as the Windows code and still map to kErrPermissionDenied; only
// CannotWrite carries a real code.
TEST(SettingsSaveErrorRecord, SaysWhyTheOptionsWereNotSavedAndWhatToDo) {
    struct Case {
        files::SettingsProblem problem;
        uint32_t windowsError;
        int32_t number;
        const char* problemText;
    } cases[] = {
        {files::SettingsProblem::ReadOnly, 0, base::kErrPermissionDenied, "読み取り専用"},
        {files::SettingsProblem::Folder, 0, base::kErrPermissionDenied, "フォルダー"},
        {files::SettingsProblem::CannotWrite, files::WinError::kSharingViolation, base::kErrPermissionDenied, "使用中"},
        {files::SettingsProblem::CannotWrite, files::WinError::kAccessDenied, base::kErrPermissionDenied,
         "アクセスが拒否"},
    };
    for (const auto& c : cases) {
        const base::ErrorRecord record =
            files::SettingsSaveErrorRecord("C:\\ツール\\Zorvek.ini", c.problem, c.windowsError);
        const std::string& text = record.Description;
        EXPECT_EQ(record.Number, c.number) << text;
        // Every settings message opens with the same sentence saying the options were not saved,
        // and each one asks the user to do something.
        EXPECT_TRUE(text.starts_with("オプションを保存できませんでした。")) << text;
        EXPECT_NE(text.find("「C:\\ツール\\Zorvek.ini」"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problemText), std::string::npos) << text;
        EXPECT_NE(text.find("ください"), std::string::npos) << text;
        // The error number appears exactly when the problem is CannotWrite, so the two cases given
        // 0 show no code.
        EXPECT_EQ(text.find("エラー番号") != std::string::npos, c.problem == files::SettingsProblem::CannotWrite)
            << text;
    }
}

TEST(FileErrorRecord, InUseSaysWhatToDoAndPathsAreShownAsTheUserWritesThem) {
    const base::ErrorRecord held =
        files::FileErrorRecord(files::FileAction::Read, "\\\\?\\C:\\文書\\a.txt", files::WinError::kSharingViolation);
    EXPECT_NE(held.Description.find("ファイル「C:\\文書\\a.txt」を書き換えられませんでした。"), std::string::npos)
        << held.Description;
    // A file held open elsewhere gets advice to close the other program first and a mention of
    // file locking, not the read-failure wording.
    EXPECT_NE(held.Description.find("閉じてから"), std::string::npos);
    EXPECT_NE(held.Description.find("ファイルロック"), std::string::npos);
    EXPECT_EQ(held.Description.find("読み込めません"), std::string::npos);
    const std::string mended =
        files::InterruptedRewriteMendedText("\\\\?\\UNC\\server\\share\\a.txt", "\\\\?\\C:\\r\\zorvek-2-0.found");
    EXPECT_NE(mended.find("「\\\\server\\share\\a.txt」"), std::string::npos) << mended;
    EXPECT_NE(mended.find("「C:\\r\\zorvek-2-0.found」"), std::string::npos) << mended;
    const base::ErrorRecord kept =
        files::NewContentKeptRecord("\\\\?\\C:\\a.txt", files::WinError::kAccessDenied, "\\\\?\\C:\\k.tmp");
    EXPECT_EQ(kept.Description.find("\\\\?\\"), std::string::npos) << kept.Description;
}

// A disk-full error on the recovery folder maps to kErrDiskFull. The folder is named with its
// trailing backslash, and the file is said to keep its original content.
TEST(RecoveryFolderErrorRecord, NamesTheFolderAndItsProblemAndKeepsTheFileOutOfIt) {
    const base::ErrorRecord record = files::RecoveryFolderErrorRecord("C:\\文書\\a.txt", files::WinError::kDiskFull,
                                                                      "\\\\?\\C:\\Users\\u\\Zorvek\\recovery\\");
    EXPECT_EQ(record.Number, base::kErrDiskFull);
    EXPECT_NE(record.Description.find("フォルダー「C:\\Users\\u\\Zorvek\\recovery\\」に書き込めませんでした。"),
              std::string::npos)
        << record.Description;
    EXPECT_NE(record.Description.find("空き容量"), std::string::npos);
    EXPECT_NE(record.Description.find("「C:\\文書\\a.txt」は元の内容のまま"), std::string::npos);
}
