#include "files/FileErrors.h"

#include <gtest/gtest.h>

TEST(FileErrorRecord, NamesFileProblemAndWindowsNumber) {
    struct Case {
        FileAction action;
        uint32_t windowsError;
        int32_t number;
        const char* problem;
    } cases[] = {
        {FileAction::Read, WinError::kSharingViolation, kErrPermissionDenied, "使用中"},
        {FileAction::Write, WinError::kLockViolation, kErrPermissionDenied, "使用中"},
        {FileAction::Write, WinError::kAccessDenied, kErrPermissionDenied, "アクセスが拒否"},
        {FileAction::Read, WinError::kFileNotFound, kErrFileNotFound, "見つかりません"},
        {FileAction::Write, WinError::kDiskFull, kErrDiskFull, "空き容量"},
        {FileAction::Write, WinError::kHandleDiskFull, kErrDiskFull, "空き容量"},
        {FileAction::Read, WinError::kCrc, kErrDeviceIo, "入出力エラー"},
        {FileAction::Write, 1234567, kErrFileAccess, "アクセスできませんでした"},
    };
    for (const auto& c : cases) {
        const ErrorRecord record = FileErrorRecord(c.action, "C:\\文書\\a.txt", c.windowsError);
        const std::string& text = record.Description;
        EXPECT_EQ(record.Number, c.number) << c.windowsError;
        EXPECT_EQ(record.Source, "Zorvek");
        EXPECT_NE(text.find("「C:\\文書\\a.txt」"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        EXPECT_NE(text.find("エラー番号 " + std::to_string(c.windowsError) + "）"), std::string::npos) << text;
        // Held by another program, it is the write that was refused, whatever step met it.
        const char* failed = c.number == kErrPermissionDenied && c.windowsError != WinError::kAccessDenied
                                 ? "書き換えられません"
                             : c.action == FileAction::Read ? "読み込めません"
                                                            : "書き込めません";
        EXPECT_NE(text.find(failed), std::string::npos) << text;
        // The user learns that nothing was lost.
        EXPECT_NE(text.find(c.action == FileAction::Read ? "変更されていません" : "元の内容のまま"), std::string::npos);
    }
}

TEST(FileErrorRecord, BackupPathNamedWhenTheUndoFailed) {
    const ErrorRecord record = FileErrorRecordWithBackup("C:\\a.txt", WinError::kIoDevice, "C:\\Temp\\zvk1.tmp");
    EXPECT_EQ(record.Number, kErrDeviceIo);
    EXPECT_NE(record.Description.find("「C:\\Temp\\zvk1.tmp」に保存"), std::string::npos);
    EXPECT_EQ(record.Description.find("元の内容のまま"), std::string::npos);
}

// Neither record may tell the user that the old content is in place: it is not.
TEST(FileErrorRecord, KeptNewContentAndChangedFileSayWhereTheContentIs) {
    const ErrorRecord kept = NewContentKeptRecord("C:\\a.txt", WinError::kAccessDenied, "C:\\a.txt.zorvek-new");
    EXPECT_EQ(kept.Number, kErrPermissionDenied);
    EXPECT_NE(kept.Description.find("「C:\\a.txt.zorvek-new」に保存"), std::string::npos);
    const ErrorRecord changed = ChangedMeanwhileRecord("C:\\a.txt");
    EXPECT_NE(changed.Description.find("「C:\\a.txt」"), std::string::npos);
    EXPECT_NE(changed.Description.find("そのプログラムが書いた内容のまま"), std::string::npos);
    for (const ErrorRecord& record : {kept, changed}) {
        EXPECT_EQ(record.Description.find("元の内容のまま"), std::string::npos) << record.Description;
    }
}

// After an earlier run was cut off in a write over the file: what was done, or where the old
// content is when it could not be put back.
TEST(InterruptedRewrite, SaysWhatBecameOfTheFile) {
    const std::string mended = InterruptedRewriteMendedText("C:\\文書\\a.txt", "C:\\r\\zorvek-2-0.found");
    for (const char* words :
         {"「C:\\文書\\a.txt」を処理前の内容に戻しました", "「C:\\r\\zorvek-2-0.found」に保存", "１４日"}) {
        EXPECT_NE(mended.find(words), std::string::npos) << words << " not in: " << mended;
    }
    const std::string kept = InterruptedRewriteKeptText("C:\\文書\\a.txt", "C:\\r\\zorvek-1-0.backup");
    for (const char* words : {"「C:\\文書\\a.txt」", "元に戻していません", "いまの内容のまま",
                              "「C:\\r\\zorvek-1-0.backup」に保存", "１４日"}) {
        EXPECT_NE(kept.find(words), std::string::npos) << words << " not in: " << kept;
    }

    const ErrorRecord record =
        InterruptedRewriteRecord("C:\\文書\\a.txt", WinError::kSharingViolation, "C:\\r\\zorvek-1-0.backup");
    EXPECT_EQ(record.Number, kErrPermissionDenied);
    for (const char* words :
         {"「C:\\文書\\a.txt」", "書きかけ", "使用中", "「C:\\r\\zorvek-1-0.backup」に保存", "エラー番号 32）"}) {
        EXPECT_NE(record.Description.find(words), std::string::npos) << words << " not in: " << record.Description;
    }
}

TEST(IsLastingFileError, WaitsOnlyForWhatCanPass) {
    for (uint32_t lasting : {WinError::kFileNotFound, WinError::kPathNotFound, WinError::kDiskFull,
                             WinError::kInvalidName, WinError::kNotEnoughMemory}) {
        EXPECT_TRUE(IsLastingFileError(lasting)) << lasting;
    }
    for (uint32_t passing : {WinError::kSharingViolation, WinError::kLockViolation, WinError::kAccessDenied,
                             WinError::kUserMappedFile, WinError::kNetNameDeleted}) {
        EXPECT_FALSE(IsLastingFileError(passing)) << passing;
    }
}

TEST(SettingsSaveErrorRecord, SaysWhyTheOptionsWereNotSavedAndWhatToDo) {
    struct Case {
        SettingsProblem problem;
        uint32_t windowsError;
        int32_t number;
        const char* problemText;
    } cases[] = {
        {SettingsProblem::ReadOnly, 0, kErrPermissionDenied, "読み取り専用"},
        {SettingsProblem::Folder, 0, kErrPermissionDenied, "フォルダー"},
        {SettingsProblem::CannotWrite, WinError::kSharingViolation, kErrPermissionDenied, "使用中"},
        {SettingsProblem::CannotWrite, WinError::kAccessDenied, kErrPermissionDenied, "アクセスが拒否"},
    };
    for (const auto& c : cases) {
        const ErrorRecord record = SettingsSaveErrorRecord("C:\\ツール\\Zorvek.ini", c.problem, c.windowsError);
        const std::string& text = record.Description;
        EXPECT_EQ(record.Number, c.number) << text;
        EXPECT_TRUE(text.starts_with("オプションを保存できませんでした。")) << text;
        EXPECT_NE(text.find("「C:\\ツール\\Zorvek.ini」"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problemText), std::string::npos) << text;
        EXPECT_NE(text.find("ください"), std::string::npos) << text;
        EXPECT_EQ(text.find("エラー番号") != std::string::npos, c.problem == SettingsProblem::CannotWrite) << text;
    }
}

TEST(FileErrorRecord, InUseSaysWhatToDoAndPathsAreShownAsTheUserWritesThem) {
    const ErrorRecord held = FileErrorRecord(FileAction::Read, "\\\\?\\C:\\文書\\a.txt", WinError::kSharingViolation);
    EXPECT_NE(held.Description.find("ファイル「C:\\文書\\a.txt」を書き換えられませんでした。"), std::string::npos)
        << held.Description;
    EXPECT_NE(held.Description.find("閉じてから"), std::string::npos);
    EXPECT_NE(held.Description.find("ファイルロック"), std::string::npos);
    EXPECT_EQ(held.Description.find("読み込めません"), std::string::npos);
    const std::string mended =
        InterruptedRewriteMendedText("\\\\?\\UNC\\server\\share\\a.txt", "\\\\?\\C:\\r\\zorvek-2-0.found");
    EXPECT_NE(mended.find("「\\\\server\\share\\a.txt」"), std::string::npos) << mended;
    EXPECT_NE(mended.find("「C:\\r\\zorvek-2-0.found」"), std::string::npos) << mended;
    const ErrorRecord kept = NewContentKeptRecord("\\\\?\\C:\\a.txt", WinError::kAccessDenied, "\\\\?\\C:\\k.tmp");
    EXPECT_EQ(kept.Description.find("\\\\?\\"), std::string::npos) << kept.Description;
}

TEST(RecoveryFolderErrorRecord, NamesTheFolderAndItsProblemAndKeepsTheFileOutOfIt) {
    const ErrorRecord record =
        RecoveryFolderErrorRecord("C:\\文書\\a.txt", WinError::kDiskFull, "\\\\?\\C:\\Users\\u\\Zorvek\\recovery\\");
    EXPECT_EQ(record.Number, kErrDiskFull);
    EXPECT_NE(record.Description.find("フォルダー「C:\\Users\\u\\Zorvek\\recovery\\」に書き込めませんでした。"),
              std::string::npos)
        << record.Description;
    EXPECT_NE(record.Description.find("空き容量"), std::string::npos);
    EXPECT_NE(record.Description.find("「C:\\文書\\a.txt」は元の内容のまま"), std::string::npos);
}
