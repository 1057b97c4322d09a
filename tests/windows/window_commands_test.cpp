// The four buttons, clicked at their real places: the checks of the path and the number
// fields with their messages and focus, and the run of the conversion on a real file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "files/FileErrors.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "support/FileBytes.h"
#include "support/MessageBoxWatcher.h"
#include "support/PausedClock.h"
#include "support/ScratchFolder.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

std::vector<std::string> effects;
int beeps = 0;

class Commands : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        savedEffects_ = app::Seams();
        savedFileApi_ = files::FileApi();
        effects.clear();
        beeps = 0;
        ui::SetBeepListener([] { ++beeps; });
        // The boxes of a run are modal: waiting input is handled while they are up.
        app::Seams().ShowDigitCountMessage = [] {
            effects.push_back("DigitCountMessage");
            PumpPending();
        };
        app::Seams().ReportError = [](const base::ErrorRecord& record) {
            effects.push_back("ReportError " + std::to_string(record.Number));
            PumpPending();
        };
        app::Seams().PressKey = [](uint8_t key) { effects.push_back("PressKey " + std::to_string(key)); };
        app::Seams().EndProcess = [] { effects.push_back("EndProcess"); };
        dialog_ = &Open();
    }
    void TearDown() override {
        ui::SetBeepListener(nullptr);
        app::Seams() = savedEffects_;
        files::FileApi() = savedFileApi_;
        WindowTest::TearDown();
    }

    void Fill(const std::wstring& file, const wchar_t* len, const wchar_t* start, const wchar_t* pitch) {
        SetWindowTextW(Control(ui::IDC_PATH), file.c_str());
        SetWindowTextW(Control(ui::IDC_DIGITS), len);
        SetWindowTextW(Control(ui::IDC_FIRST), start);
        SetWindowTextW(Control(ui::IDC_STEP), pitch);
    }
    void Click(int button) { ClickOn(Control(button)); }
    std::wstring Guidance() { return Text(Control(ui::IDC_GUIDANCE)); }
    // A complaint: one beep, the message in red, the focus in the field, nothing run.
    void ExpectComplaint(int field, const char* message) {
        EXPECT_EQ(GetFocus(), Control(field)) << "focus in " << IdName(field);
        EXPECT_EQ(Guidance(), platform::Utf8ToWide(message));
        EXPECT_EQ(dialog_->GuidanceColor(), ui::kMessageColor);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(effects, std::vector<std::string>{}) << "nothing may run";
        EXPECT_TRUE(IsWindowVisible(dialog_->Handle()));
    }

    // A file another program holds is given up on after the retry time, which passes at once.
    PausedClock clock_;
    ScratchFolder folder_;
    const std::wstring file_ = folder_ / L"memo.txt";
    ui::MainDialog* dialog_ = nullptr;
    app::RunSeams savedEffects_{};
    files::WholeFileApi savedFileApi_{};
};

const std::string kText = "a\r\nb\r\n";

}  // namespace

TEST_F(Commands, EachCheckNamesTheFirstFaultAndFocusesItsField) {
    struct Case {
        int button;
        const wchar_t* file;  // "*" stands for the existing file
        const wchar_t *len, *start, *pitch;
        int field;
        const char* message;
    };
    const Case cases[] = {
        {ui::IDC_ADD, L"", L"5", L"100", L"100", ui::IDC_PATH, "ファイルのパスは\"必ず\"入力してください。"},
        {ui::IDC_REMOVE, L"missing.txt", L"5", L"100", L"100", ui::IDC_PATH, "ファイルのパスが存在しません。"},
        // The buttons check the path as typed: blanks around it hide the file.
        {ui::IDC_ADD, L" *", L"5", L"100", L"100", ui::IDC_PATH, "ファイルのパスが存在しません。"},
        // Every empty field before the first field that is not a number.
        {ui::IDC_ADD, L"*", L"", L"x", L"100", ui::IDC_DIGITS, "行番号の桁数は\"必ず\"入力してください。"},
        {ui::IDC_ADD, L"*", L"x", L"", L"100", ui::IDC_FIRST, "行番号の始まりは\"必ず\"入力してください。"},
        {ui::IDC_ADD, L"*", L"5", L"  ", L"100", ui::IDC_FIRST, "行番号の始まりは\"必ず\"入力してください。"},
        {ui::IDC_ADD, L"*", L"5", L"100", L"1-", ui::IDC_STEP, "行番号の増分値は\"数字\"で入力してください。"},
        {ui::IDC_ADD, L"*", L"0", L"100", L"100", ui::IDC_DIGITS, "行番号の桁数は\"１以上\"で入力してください。"},
        {ui::IDC_ADD, L"*", L"19", L"100", L"100", ui::IDC_DIGITS, "行番号の桁数は\"１８以下\"で入力してください。"},
        {ui::IDC_ADD, L"*", L".5", L"100", L"100", ui::IDC_DIGITS, "行番号の桁数は\"１以上\"で入力してください。"},
        {ui::IDC_REMOVE, L"*", L"5", L"100001", L"100", ui::IDC_FIRST,
         "行番号の始まりは\"１０００００以下\"で入力してください。"},
        {ui::IDC_ADD, L"*", L"5", L"100", L"0", ui::IDC_STEP, "行番号の増分値は\"１以上\"で入力してください。"},
        {ui::IDC_ADD, L"*", L"5", L"-5", L"100", ui::IDC_FIRST, "行番号の始まりは\"１以上\"で入力してください。"},
        {ui::IDC_ADD, L"*", L"5", L"1e400", L"100", ui::IDC_FIRST,
         "行番号の始まりは\"１０００００以下\"で入力してください。"},
        // The first number and the increment are whole numbers.
        {ui::IDC_ADD, L"*", L"5", L"1.5", L"100", ui::IDC_FIRST, "行番号の始まりは\"整数\"で入力してください。"},
        {ui::IDC_SAVE, L"", L"5", L"100", L"0.5", ui::IDC_STEP, "行番号の増分値は\"１以上\"で入力してください。"},
        {ui::IDC_SAVE, L"", L"5", L"100", L"7.25", ui::IDC_STEP, "行番号の増分値は\"整数\"で入力してください。"},
        // Saving checks the number fields only, not the path.
        {ui::IDC_SAVE, L"", L"0", L"100", L"100", ui::IDC_DIGITS, "行番号の桁数は\"１以上\"で入力してください。"},
    };
    WriteBytes(file_, kText);
    for (const Case& c : cases) {
        const std::wstring file = std::wstring(c.file) == L"*"    ? file_
                                  : std::wstring(c.file) == L" *" ? L" " + file_
                                  : std::wstring(c.file).empty()  ? L""
                                                                  : folder_ / c.file;
        SCOPED_TRACE(Utf8(file) + " | " + Utf8(c.len) + " | " + Utf8(c.start) + " | " + Utf8(c.pitch));
        SetFocus(Control(ui::IDC_EXIT));
        PumpPending();
        Fill(file, c.len, c.start, c.pitch);
        beeps = 0;
        Click(c.button);
        ExpectComplaint(c.field, c.message);
    }
    EXPECT_EQ(ReadBytes(file_), kText);
}

TEST_F(Commands, APathThatIsNoWritableFileGetsItsOwnLine) {
    CreateDirectoryW((folder_ / L"sub").c_str(), nullptr);
    WriteBytes(folder_ / L"sub\\inner.txt", kText);
    WriteBytes(folder_ / L"locked.txt", kText);
    SetFileAttributesW((folder_ / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW((folder_ / L"empty").c_str(), nullptr);
    WriteBytes(folder_ / L"hidden.txt", kText);
    SetFileAttributesW((folder_ / L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    struct Case {
        std::wstring path;
        const char* message;
    };
    const Case cases[] = {
        {folder_ / L"locked.txt", "指定されたファイルのパスは、読み取り専用です。"},
        {folder_ / L"sub\\", "指定されたファイルのパスは、フォルダです。"},
        {folder_ / L"sub", "ファイルのパスが存在しません。"},
        // The file search sees ordinary files only: a folder is called one only when it
        // holds an ordinary file, and a hidden file is not found.
        {folder_ / L"empty\\", "ファイルのパスが存在しません。"},
        {folder_ / L"hidden.txt", "ファイルのパスが存在しません。"},
        // The search matches, but no single file is named.
        {folder_ / L"sub\\*.txt", "指定されたファイルのパスには「*」や「?」を使えません。"},
        {folder_ / L"sub\\inne?.txt", "指定されたファイルのパスには「*」や「?」を使えません。"},
        {folder_ / L"sub\\*.doc", "ファイルのパスが存在しません。"},
        {L"C:\\" + std::wstring(247, L'x'), "ファイルのパスが存在しません。"},
        // The question mark of the long-path prefix is no wildcard.
        {L"\\\\?\\" + folder_ / L"locked.txt", "指定されたファイルのパスは、読み取り専用です。"},
        {L"\\\\?\\" + folder_ / L"sub\\", "指定されたファイルのパスは、フォルダです。"},
        {L"\\\\?\\" + folder_ / L"sub\\inne?.txt", "指定されたファイルのパスには「*」や「?」を使えません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        Fill(c.path, L"5", L"100", L"100");
        SetFocus(Control(ui::IDC_DIGITS));
        PumpPending();
        beeps = 0;
        Click(ui::IDC_ADD);
        ExpectComplaint(ui::IDC_PATH, c.message);
    }
    EXPECT_EQ(ReadBytes(folder_ / L"locked.txt"), kText);
    EXPECT_EQ(ReadBytes(folder_ / L"sub\\inner.txt"), kText);
    SetFileAttributesW((folder_ / L"locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((folder_ / L"hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Commands, AddAndRemoveStoreTheFieldsRunOnTheFileAndEndTheProcess) {
    struct Case {
        int button;
        const wchar_t *len, *start, *pitch;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {ui::IDC_ADD, L" 3 ", L"10", L"5", "a\r\nb", "010 a\r\n015 b\r\n"},
        // The largest values the fields take.
        {ui::IDC_ADD, L"18", L"100000", L"100000", "a\r\n", "000000000000100000 a\r\n"},
        {ui::IDC_REMOVE, L"5", L"100", L"2.0", "00100 a\r\n00200 b\r\n", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        effects.clear();
        WriteBytes(file_, c.before);
        ui::MainDialog& dialog = Open();
        const HWND window = dialog.Handle();
        Fill(file_, c.len, c.start, c.pitch);
        Click(c.button);
        EXPECT_EQ(effects, (std::vector<std::string>{"PressKey 116", "EndProcess"}));
        EXPECT_EQ(ReadBytes(file_), c.after);
        EXPECT_FALSE(IsWindow(window)) << "every window is destroyed before the key";
        EXPECT_TRUE(!ui::IsMainWindowOpen());
    }
}

TEST_F(Commands, TooManyDigitsBringsTheWindowBackWithTheFieldsAsTypedTrimmed) {
    WriteBytes(file_, "a\r\nb\r\nc\r\n");
    Fill(file_, L" 1 ", L"8", L"1 ");  // 8, 9, 10: the third needs two digits
    const HWND window = dialog_->Handle();
    Click(ui::IDC_ADD);
    EXPECT_EQ(effects, std::vector<std::string>{"DigitCountMessage"});
    EXPECT_EQ(ReadBytes(file_), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ui::TheMainDialog()->Handle(), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Text(Control(ui::IDC_DIGITS)), L"1");
    EXPECT_EQ(Text(Control(ui::IDC_FIRST)), L"8");
    EXPECT_EQ(Text(Control(ui::IDC_STEP)), L"1");
    // The window works as before: a wider digit count now runs.
    SetWindowTextW(Control(ui::IDC_DIGITS), L"2");
    Click(ui::IDC_ADD);
    EXPECT_EQ(effects, (std::vector<std::string>{"DigitCountMessage", "PressKey 116", "EndProcess"}));
    EXPECT_EQ(ReadBytes(file_), "08 a\r\n09 b\r\n10 c\r\n");
}

// Clicks given before the window was hidden are already the button's input when the run
// shows its message: they reach the hidden button inside the message's modal loop, or,
// when nothing handles input there, once the run has returned. Neither may run again.
TEST_F(Commands, ClicksWaitingWhileARunShowsItsMessageRunNothing) {
    for (const bool handledInsideTheMessage : {true, false}) {
        SCOPED_TRACE(handledInsideTheMessage ? "inside the message" : "after the run");
        WriteBytes(file_, "a\r\nb\r\nc\r\n");
        Fill(file_, L"1", L"8", L"1");
        effects.clear();
        static bool pumpInside;
        pumpInside = handledInsideTheMessage;
        app::Seams().ShowDigitCountMessage = [] {
            effects.push_back("DigitCountMessage");
            if (effects.size() > 1) return;
            const HWND add = Control(ui::IDC_ADD);
            for (int click = 0; click < 2; ++click) {
                PostMessageW(add, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
                PostMessageW(add, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
            }
            if (pumpInside) PumpPending();
        };
        Click(ui::IDC_ADD);
        PumpPending();
        EXPECT_EQ(effects, std::vector<std::string>{"DigitCountMessage"});
        EXPECT_TRUE(IsWindowVisible(dialog_->Handle()));
        EXPECT_EQ(ReadBytes(file_), "a\r\nb\r\nc\r\n");
    }
}

TEST_F(Commands, AFileHeldByAnotherProgramIsReportedAndTheWindowComesBack) {
    WriteBytes(file_, kText);
    const HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Fill(file_, L"5", L"100", L"100");
    Click(ui::IDC_ADD);
    CloseHandle(held);
    EXPECT_EQ(effects, std::vector<std::string>{"ReportError " + std::to_string(base::kErrPermissionDenied)})
        << "the file is in use";
    EXPECT_TRUE(IsWindowVisible(dialog_->Handle()));
    EXPECT_EQ(ReadBytes(file_), kText);
}

namespace {
BOOL WINAPI DiskFullWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    if (written != nullptr) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
}  // namespace

// The save button on a full disk: Zorvek.ini beside the program keeps every byte, and the
// window says why in a box, then stays open with the values as typed.
TEST_F(Commands, ASaveThatFailsLeavesTheSettingsFileAndSaysSo) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring ini = self;
    ini.erase(ini.find_last_of(L'\\') + 1);
    ini += L"Zorvek.ini";
    const bool hadIni = GetFileAttributesW(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::string kept = hadIni ? ReadBytes(ini) : std::string();
    const std::string bytes = "[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n";
    WriteBytes(ini, bytes);
    files::FileApi().Write = DiskFullWrite;
    Fill(L"", L"9", L"12", L"34");
    std::vector<SeenBox> boxes;
    {
        BoxWatcher watcher;
        Click(ui::IDC_SAVE);
        boxes = watcher.Boxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"警告");
    const std::string text = platform::WideToUtf8(boxes[0].text);
    for (const char* word : {"オプションを保存できませんでした", "空き容量", "変更されていません"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
    }
    EXPECT_EQ(ReadBytes(ini), bytes);
    EXPECT_TRUE(IsWindowVisible(dialog_->Handle()));
    EXPECT_EQ(Text(Control(ui::IDC_FIRST)), L"12");
    if (hadIni) {
        WriteBytes(ini, kept);
    } else {
        DeleteFileW(ini.c_str());
    }
}

// The digits-only style keeps letters from the keyboard, not from the clipboard.
TEST_F(Commands, PastedTextIsCheckedAsTypedText) {
    WriteBytes(file_, kText);
    struct Case {
        int box;
        const wchar_t* clipboard;
        const wchar_t* inBox;
        const char* message;
    };
    const Case cases[] = {
        {ui::IDC_FIRST, L"-5", L"-5", "行番号の始まりは\"１以上\"で入力してください。"},
        {ui::IDC_DIGITS, L"ab", L"ab", "行番号の桁数は\"数字\"で入力してください。"},
        {ui::IDC_STEP, L"１２", L"１２", "行番号の増分値は\"数字\"で入力してください。"},
        {ui::IDC_STEP, L"9e9999", L"9e9999", "行番号の増分値は\"１０００００以下\"で入力してください。"},
        {ui::IDC_FIRST, L"12345678", L"123456", "行番号の始まりは\"１０００００以下\"で入力してください。"},
        {ui::IDC_DIGITS, L"3\r\n4", L"3", nullptr},  // one line only; 3 digits then run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IdName(c.box));
        Fill(file_, L"5", L"100", L"100");
        const HWND box = Control(c.box);
        SetWindowTextW(box, L"");
        SetFocus(box);
        PumpPending();
        SetClipboard(c.clipboard);
        PressWith(VK_CONTROL, 'V');
        EXPECT_EQ(Text(box), c.inBox);
        beeps = 0;
        Click(ui::IDC_ADD);
        if (c.message != nullptr) {
            ExpectComplaint(c.box, c.message);
        } else {
            EXPECT_EQ(effects, (std::vector<std::string>{"PressKey 116", "EndProcess"}));
            EXPECT_EQ(ReadBytes(file_), "100 a\r\n200 b\r\n");
        }
    }
}
