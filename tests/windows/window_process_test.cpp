// The real Zorvek.exe started without arguments, its window driven from outside with real
// keys and clicks: the commands that end the process do end it, with the exit code of the
// last run (3 when there was none), saving keeps it, and the digit-count message leads back
// to the window with the keyboard in the digit count.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/WinText_win.h"
#include "support/DialogDriver.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

using namespace window_test;

namespace {

struct Search {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindTopWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && IsWindowVisible(window) && ClassName(window) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A copy of the program in a folder of its own, so that its Zorvek.ini is the test's.
class Program : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_FALSE(BuiltProgramPath().empty()) << "ZORVEK_EXE is not set";
        ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), program_.c_str(), FALSE)) << GetLastError();
    }
    void TearDown() override {
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    // Starts the program without arguments and waits for its window, in front.
    HWND Start() {
        std::wstring commandLine = L"\"" + program_ + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.Path().c_str(),
                            &startup, &process_)) {
            ADD_FAILURE() << "cannot start the program: " << GetLastError();
            return nullptr;
        }
        HWND window = nullptr;
        PumpUntil(
            [&] {
                window = TopWindow(L"ZorvekMainWindow");
                return window != nullptr && GetForegroundWindow() == window;
            },
            15000);
        EXPECT_NE(window, nullptr) << "the window did not open";
        // Keys go to the path box once it has the focus.
        EXPECT_TRUE(PumpUntil([&] { return window != nullptr && FocusOf(window) == Box(window, 0); }));
        return window;
    }
    static HWND FocusOf(HWND window) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
    }
    HWND TopWindow(const wchar_t* className) {
        Search search{process_.dwProcessId, className, nullptr};
        EnumWindows(FindTopWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The process's exit code once it has ended, or -1 when it is still running.
    long EndedWith(DWORD timeoutMs = 10000) {
        if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<long>(code);
    }
    static HWND Button(HWND window, const char* caption) {
        return FindWindowExW(window, nullptr, L"Button", platform::Utf8ToWide(caption).c_str());
    }
    // The text boxes in tab order: 0 the path, 1 the digit count, 2 the first number, 3 the increment.
    static HWND Box(HWND window, int index) {
        HWND box = nullptr;
        for (int i = 0; i <= index; ++i) box = FindWindowExW(window, box, L"Edit", nullptr);
        return box;
    }
    // Tabs from the path into the number boxes and types their values.
    static void TypeNumbers(const wchar_t* len, const wchar_t* start, const wchar_t* pitch) {
        for (int i = 0; i < 3; ++i) Press(VK_TAB);  // past the add and remove buttons
        for (const wchar_t* value : {len, start, pitch}) {
            TypeText(value);  // over the whole text, which the Tab selected
            Press(VK_TAB);
        }
    }

    ScratchFolder folder_;
    const std::wstring program_ = folder_ / L"Zorvek.exe";
    PROCESS_INFORMATION process_{};
};

TEST_F(Program, AddOnATypedPathConvertsTheFileAndEndsTheProcess) {
    const std::wstring file = folder_ / L"メモ.txt";
    WriteBytes(file, "a\r\nb");
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    TypeText(file);
    // The program takes the keys in its own time.
    EXPECT_TRUE(PumpUntil([&] { return Text(Box(window, 0)) == file; })) << Utf8(Text(Box(window, 0)));
    ClickOn(Button(window, "行番号追加"));
    EXPECT_EQ(EndedWith(), 0);
    EXPECT_EQ(ReadBytes(file), "00100 a\r\n00200 b\r\n");
}

// An error box from a run leads back to the window with the focus where it was, on the
// button that was pressed: Esc works at once, and the process tells that the file could not
// be converted.
TEST_F(Program, AfterAnErrorTheFocusIsBackOnTheButtonAndTheExitCodeSaysSo) {
    const std::wstring file = folder_ / L"empty.txt";
    WriteBytes(file, "");
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    TypeText(file);
    EXPECT_TRUE(PumpUntil([&] { return Text(Box(window, 0)) == file; }));
    const HWND add = Button(window, "行番号追加");
    ClickOn(add);
    HWND message = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (message = TopWindow(L"#32770")) != nullptr; }, 10000)) << "no message";
    EXPECT_TRUE(PumpUntil([&] { return message != nullptr && GetForegroundWindow() == message; }));
    Press(VK_RETURN);  // closes the message
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) && TopWindow(L"#32770") == nullptr; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return FocusOf(window) == add; })) << "the focus is not back on the button";
    Press(VK_ESCAPE);
    EXPECT_EQ(EndedWith(), 1);
    EXPECT_EQ(ReadBytes(file), "");
}

TEST_F(Program, EscTheCloseBoxAndTheExitButtonEndTheProcess) {
    for (const char* way : {"Esc", "close box", "exit button"}) {
        SCOPED_TRACE(way);
        const HWND window = Start();
        ASSERT_NE(window, nullptr);
        if (way == std::string("Esc")) {
            Press(VK_ESCAPE);
        } else if (way == std::string("exit button")) {
            ClickOn(Button(window, "終了"));
        } else {
            RECT rect;
            GetWindowRect(window, &rect);
            POINT closeBox{-1, -1};
            for (int y = rect.top; y < rect.top + 40 && closeBox.x < 0; ++y) {
                for (int x = rect.right - 1; x > rect.right - 60; --x) {
                    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                        closeBox = {x - 3, y + 3};
                        break;
                    }
                }
            }
            ASSERT_GE(closeBox.x, 0) << "no close box";
            ClickAt(closeBox);
        }
        EXPECT_EQ(EndedWith(), 3) << "closed without a run";
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = {};
    }
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"Zorvek.exe"}) << "nothing written";
}

TEST_F(Program, SaveWithNoPathSavesTheOptionsAndTheWindowStays) {
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    TypeNumbers(L"7", L"10", L"25");
    ClickOn(Button(window, "オプションの保存"));
    const std::string saved = "[setup]\r\nlen=7\r\nstart=10\r\npitch=25\r\n";
    EXPECT_TRUE(PumpUntil([&] { return TryReadBytes(folder_ / L"Zorvek.ini") == saved; }))
        << TryReadBytes(folder_ / L"Zorvek.ini").value_or("(no file)");
    EXPECT_EQ(EndedWith(0), -1) << "saving does not end the process";
    EXPECT_TRUE(IsWindowVisible(window));
    Press(VK_ESCAPE);
    EXPECT_EQ(EndedWith(), 3);
}

// A save that the platform would drop without a word is reported, and the file stays as it was.
TEST_F(Program, SaveOverAReadOnlySettingsFileIsReportedAndChangesNothing) {
    const std::wstring ini = folder_ / L"Zorvek.ini";
    WriteBytes(ini, "[setup]\r\nlen=4\r\n");
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    TypeNumbers(L"7", L"10", L"25");
    ClickOn(Button(window, "オプションの保存"));
    HWND message = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (message = TopWindow(L"#32770")) != nullptr; }, 10000)) << "no message";
    if (message != nullptr) {
        EXPECT_EQ(Text(message), L"警告");
        EXPECT_EQ(GetWindow(message, GW_OWNER), window) << "the box belongs to the window";
        EXPECT_FALSE(IsWindowEnabled(window)) << "a click on the window cannot bury the box";
        Press(VK_RETURN);
    }
    EXPECT_TRUE(PumpUntil([&] { return TopWindow(L"#32770") == nullptr; }, 10000));
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(ini), "[setup]\r\nlen=4\r\n");
    EXPECT_EQ(EndedWith(0), -1) << "the window stays";
    Press(VK_ESCAPE);
    EXPECT_EQ(EndedWith(), 3);
}

TEST_F(Program, TheDigitCountMessageLeadsBackToTheWindowWithTheFieldsAsTyped) {
    const std::wstring file = folder_ / L"three.txt";
    WriteBytes(file, "a\r\nb\r\nc\r\n");
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    TypeText(file);
    TypeNumbers(L"1", L"8", L"1");  // 8, 9, 10: the third needs two digits
    ClickOn(Button(window, "行番号追加"));
    HWND message = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (message = TopWindow(L"#32770")) != nullptr; }, 10000)) << "no message";
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden during the run";
    if (message != nullptr) {
        EXPECT_EQ(GetWindow(message, GW_OWNER), window);
    }
    EXPECT_TRUE(PumpUntil([&] { return message != nullptr && GetForegroundWindow() == message; }));
    Press(VK_RETURN);  // closes the message
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) && TopWindow(L"#32770") == nullptr; }, 10000));
    EXPECT_EQ(Text(Box(window, 0)), file);
    EXPECT_EQ(Text(Box(window, 1)), L"1");
    EXPECT_EQ(Text(Box(window, 2)), L"8");
    // The keyboard is in the digit count at once, and Tab moves on from there.
    EXPECT_TRUE(PumpUntil([&] { return FocusOf(window) == Box(window, 1); }));
    Press(VK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return FocusOf(window) == Box(window, 2); }));
    EXPECT_EQ(ReadBytes(file), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(EndedWith(0), -1);
    Press(VK_ESCAPE);
    EXPECT_EQ(EndedWith(), 2);
}

}  // namespace
