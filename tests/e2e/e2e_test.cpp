// End to end: the tool started by the stand-in host editor (HostEditor.exe) the way an
// editor's external-tool entry starts it, with the editor in front. The host records the
// keys that reach it and what it shows after reloading; these tests read its report.
//
// The tool is ZORVEK_E2E_TOOL when set, otherwise ZORVEK_EXE (the real Zorvek.exe, which
// ctest passes). Both may be Unix paths; they are mapped to Windows paths here.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileBytes.h"
#include "support/RealInput.h"
#include "support/ScratchFolder.h"

namespace {

using namespace real_input;

constexpr int kSkipExitCode = 77;  // ctest's SKIP_RETURN_CODE for these entries

std::string ToCodePage(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The test texts are written here in UTF-8; the files hold them in Shift-JIS.
std::string ShiftJis(const std::string& utf8) { return ToCodePage(932, Wide(utf8)); }

// Shift-JIS bytes as readable text, for failure messages.
std::string Readable(const std::string& shiftJis) {
    if (shiftJis.empty()) return {};
    int size = MultiByteToWideChar(932, 0, shiftJis.data(), static_cast<int>(shiftJis.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(932, 0, shiftJis.data(), static_cast<int>(shiftJis.size()), wide.data(), size);
    std::string out;
    for (char c : Utf8(wide)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return hex;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::optional<std::wstring> Environment(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

// ctest hands over Unix paths; Wine knows which drive shows them.
std::wstring WindowsPath(const std::wstring& path) {
    if (path.empty() || path[0] != L'/') return path;
    using ToDos = WCHAR*(CDECL*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (!toDos) return path;
    WCHAR* dos = toDos(Utf8(path).c_str());
    if (!dos) return path;
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

std::wstring FolderOfThisExe() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring HostEditorPath() { return FolderOfThisExe() + L"\\HostEditor.exe"; }
std::wstring FakeToolPath() { return FolderOfThisExe() + L"\\FakeTool.exe"; }
std::wstring LauncherPath() { return FolderOfThisExe() + L"\\Launcher.exe"; }

std::wstring ToolPath() {
    if (auto tool = Environment(L"ZORVEK_E2E_TOOL")) return WindowsPath(*tool);
    if (auto tool = Environment(L"ZORVEK_EXE")) return WindowsPath(*tool);
    return {};
}

// A fresh folder under %TEMP% for one test, removed afterwards. Its name is in code page 932:
// the stand-in tool knows no other.
class WorkFolder : public ScratchFolder {
   public:
    WorkFolder() : ScratchFolder(L"zorvek-e2e-") {}

    // Creates the sub-folder (when given) and returns the path of `file` inside it.
    std::wstring FilePath(const std::wstring& folder, const std::wstring& file) const {
        std::wstring dir = folder.empty() ? Path() : *this / folder;
        CreateDirectoryW(dir.c_str(), nullptr);
        return dir + L"\\" + file;
    }

    // The tool runs from a folder of its own: no settings file from an earlier run sits
    // beside it, so it works with its defaults (5 digits, from 100, by 100), and nothing
    // but the exe itself is there to help it start.
    std::wstring ToolCopy(const std::wstring& tool) const {
        std::wstring dir = *this / L"tool";
        CreateDirectoryW(dir.c_str(), nullptr);
        std::wstring copy = dir + tool.substr(tool.find_last_of(L'\\'));
        if (!CopyFileW(tool.c_str(), copy.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy " << Utf8(tool) << ", error " << GetLastError();
        return copy;
    }
};

using Report = std::map<std::string, std::string>;

Report ParseReport(const std::string& text) {
    Report report;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        size_t eq = line.find('=');
        if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
        from = end + 1;
    }
    return report;
}

std::string Dump(const Report& report) {
    std::string out;
    for (const auto& [key, value] : report) out += "  " + key + "=" + value + "\n";
    return out;
}

struct HostRun {
    DWORD exitCode = 0;
    Report report;
};

struct HostSettings {
    std::wstring tool;
    std::vector<std::wstring> runs;
    std::vector<std::wstring> extraArgs;  // timeouts
};

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Runs HostEditor.exe in a job that is ended when this returns, so neither it nor a tool it
// started outlives the test, even if the host itself were to hang. `user`, when given, runs
// while the host waits: it plays the user at the tool's window.
HostRun RunHost(const WorkFolder& work, const std::wstring& file, const HostSettings& settings,
                const std::function<void()>& user = {}) {
    HostRun result;
    std::wstring reportPath = work / L"report.txt";
    DeleteFileW(reportPath.c_str());
    std::wstring commandLine = Quoted(HostEditorPath()) + L" --file " + Quoted(file) + L" --tool " +
                               Quoted(settings.tool) + L" --report " + Quoted(reportPath);
    for (const auto& run : settings.runs) commandLine += L" --run " + run;
    for (const auto& arg : settings.extraArgs) commandLine += L" " + arg;

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "HostEditor.exe did not start, error " << GetLastError();
        if (job) CloseHandle(job);
        result.exitCode = static_cast<DWORD>(-1);
        return result;
    }
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    if (user) user();
    // The host bounds every wait itself; this is the last line of defence. A window of the
    // test stays answerable meanwhile, as any program's does.
    if (!PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 120000)) {
        ADD_FAILURE() << "HostEditor.exe did not finish within 120 s";
        if (job) TerminateJobObject(job, 1);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    if (auto text = TryReadBytes(reportPath)) result.report = ParseReport(*text);
    return result;
}

class ToolFromEditor : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u) << "the tests need the Japanese locale (scripts/wine-env)";
        ASSERT_FALSE(ToolPath().empty()) << "set ZORVEK_EXE or ZORVEK_E2E_TOOL";
    }
};

// Exactly one F5 key-down and its key-up reached the editor in the run, with F5's scan code;
// the key-down was a new press, not a repeat, and F5 is not held afterwards.
void ExpectOnePress(const Report& report, int index) {
    const std::string p = "run" + std::to_string(index) + ".";
    auto at = [&](const char* key) {
        auto it = report.find(p + key);
        return it == report.end() ? std::string("(missing)") : it->second;
    };
    EXPECT_EQ(at("f5_down"), "1");
    EXPECT_EQ(at("f5_up"), "1");
    EXPECT_EQ(at("f5_sysdown"), "0");
    EXPECT_EQ(at("f5_sysup"), "0");
    EXPECT_EQ(at("f5_scan"), std::to_string(MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC)));
    EXPECT_EQ(at("f5_repeat"), "0") << "the key-down came as a repeat of a key still held";
    EXPECT_EQ(at("f5_held_after"), "0") << "F5 is held down for the whole system";
}

// One run of the report: the editor was in front, the tool ended by itself with exit code 0,
// exactly one F5 key-down and one key-up reached the editor, F5 is not held afterwards and
// the key-down was no repeat, and after reloading the editor shows the file, which holds
// `expected`. The stand-in editor shows a file as ANSI text: what it shows is compared
// only for such files.
void ExpectRun(const Report& report, int index, const std::string& expected, bool ansiText = true) {
    std::string p = "run" + std::to_string(index) + ".";
    auto at = [&](const char* key) {
        auto it = report.find(p + key);
        return it == report.end() ? std::string("(missing)") : it->second;
    };
    SCOPED_TRACE("run " + std::to_string(index) + " (" + at("option") + "), report:\n" + Dump(report));
    EXPECT_EQ(at("foreground"), "1") << "the editor was not in front when the tool started";
    ASSERT_EQ(at("started"), "1") << "error " << at("start_error");
    EXPECT_EQ(at("tool_ended"), "1") << "the tool did not end by itself";
    EXPECT_EQ(at("tool_exit"), "0");
    EXPECT_EQ(at("tool_window"), "0") << "the tool showed a window: " << at("tool_window_title");
    ExpectOnePress(report, index);
    EXPECT_EQ(at("reloaded"), "1");
    EXPECT_EQ(at("file_hex"), Hex(expected))
        << "the file after the run: " << Readable(Unhex(at("file_hex"))) << "\nexpected: " << Readable(expected);
    if (ansiText) {
        EXPECT_EQ(at("shown_hex"), Hex(expected))
            << "what the editor shows after the run: " << Readable(Unhex(at("shown_hex")))
            << "\nexpected: " << Readable(expected);
    }
}

struct Scenario {
    const char* name;
    const wchar_t* folder;  // inside the test's work folder
    const wchar_t* file;
    const char* before;  // UTF-8 here; Shift-JIS in the file
    const char* added;
    const char* deleted;
};

// 表 and ソ end in the byte 0x5C (the backslash), which an editor or tool that reads the
// file as anything but Shift-JIS would split.
const Scenario kScenarios[] = {
    {"ShiftJisCrLf", L"sjis", L"crlf.txt", "表示の確認\r\nソフトウェア 一覧\r\n\r\n2024 年の記録\r\n",
     "00100 表示の確認\r\n00200 ソフトウェア 一覧\r\n00300 \r\n00400 年の記録\r\n",
     "表示の確認\r\nソフトウェア 一覧\r\n\r\n年の記録\r\n"},
    {"LastLineWithoutCrLf", L"tail", L"tail.txt", "一行目\r\n最後の行", "00100 一行目\r\n00200 最後の行\r\n",
     "一行目\r\n最後の行\r\n"},
    {"JapaneseFolderWithBlankAndDash", L"e2e-テスト 文書", L"メモ.txt", "買い物 メモ\r\n牛乳と卵\r\n",
     "00100 買い物 メモ\r\n00200 牛乳と卵\r\n", "買い物 メモ\r\n牛乳と卵\r\n"},
    {"OutsideCodePage932", L"Ünïcødé", L"Ünïcødé ノート.txt", "覚え書き\r\n次の行\r\n",
     "00100 覚え書き\r\n00200 次の行\r\n", "覚え書き\r\n次の行\r\n"},
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class AddThenDelete : public ToolFromEditor, public ::testing::WithParamInterface<Scenario> {};

TEST_P(AddThenDelete, EditorShowsNumberedTextThenLinesBack) {
    const Scenario& scenario = GetParam();
    WorkFolder work;
    std::wstring file = work.FilePath(scenario.folder, scenario.file);
    ASSERT_TRUE(WriteBytes(file, ShiftJis(scenario.before)));

    HostRun run = RunHost(work, file, {work.ToolCopy(ToolPath()), {L"-S", L"-D"}, {}});

    EXPECT_EQ(run.exitCode, 0u) << Dump(run.report);
    ASSERT_EQ(run.report["runs"], "2") << "no report from the host";
    ExpectRun(run.report, 1, ShiftJis(scenario.added));
    ExpectRun(run.report, 2, ShiftJis(scenario.deleted));
    EXPECT_EQ(run.report["stray_f5"], "0");
    EXPECT_EQ(ReadBytes(file), ShiftJis(scenario.deleted));
}

INSTANTIATE_TEST_SUITE_P(ToolFromEditor, AddThenDelete, ::testing::ValuesIn(kScenarios),
                         [](const auto& test) { return std::string(test.param.name); });

// Files of other line breaks and encodings, as bytes: LF alone, CR alone, UTF-16 in both byte
// orders, a surrogate pair included.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct BytesScenario {
    const char* name;
    std::string before;
    std::string added;
    std::string deleted;
};

std::vector<BytesScenario> BytesScenarios() {
    return {
        {"LineFeeds", ShiftJis("一行目\n二行目\n"), ShiftJis("00100 一行目\n00200 二行目\n"),
         ShiftJis("一行目\n二行目\n")},
        {"CarriageReturns", ShiftJis("表\r2024 ソ"), ShiftJis("00100 表\r00200 ソ\r"), ShiftJis("表\rソ\r")},
        {"Utf16LittleEndian", Utf16(L"一行目\r\n\U0001F600 二行目\r\n", false),
         Utf16(L"00100 一行目\r\n00200 \U0001F600 二行目\r\n", false),
         Utf16(L"一行目\r\n\U0001F600 二行目\r\n", false)},
        {"Utf16BigEndianLineFeeds", Utf16(L"上\n下", true), Utf16(L"00100 上\n00200 下\n", true),
         Utf16(L"上\n下\n", true)},
    };
}

class AddThenDeleteBytes : public ToolFromEditor, public ::testing::WithParamInterface<BytesScenario> {};

void PrintTo(const BytesScenario& scenario, std::ostream* os) { *os << scenario.name; }

TEST_P(AddThenDeleteBytes, FileHoldsNumberedLinesThenLinesBack) {
    const BytesScenario& scenario = GetParam();
    WorkFolder work;
    std::wstring file = work.FilePath(L"", L"lines.txt");
    ASSERT_TRUE(WriteBytes(file, scenario.before));

    // Then taken back twice: the numbered text, then every byte of the first (a leading
    // number that adding took off included).
    HostRun run = RunHost(work, file, {work.ToolCopy(ToolPath()), {L"-S", L"-D", L"-U", L"-u"}, {}});

    EXPECT_EQ(run.exitCode, 0u) << Dump(run.report);
    ASSERT_EQ(run.report["runs"], "4") << "no report from the host";
    const bool ansi = std::string_view(scenario.name).find("Utf16") == std::string_view::npos;
    ExpectRun(run.report, 1, scenario.added, ansi);
    ExpectRun(run.report, 2, scenario.deleted, ansi);
    ExpectRun(run.report, 3, scenario.added, ansi);
    ExpectRun(run.report, 4, scenario.before, ansi);
    EXPECT_EQ(run.report["stray_f5"], "0");
    EXPECT_TRUE(ReadBytes(file) == scenario.before);
}

INSTANTIATE_TEST_SUITE_P(ToolFromEditor, AddThenDeleteBytes, ::testing::ValuesIn(BytesScenarios()),
                         [](const auto& test) { return std::string(test.param.name); });

// The text of the tool's message box, once it is in front; the box is then closed with Enter.
std::wstring ReadAndCloseMessageBox() {
    for (DWORD waited = 0; waited < 20000; waited += 50) {
        const HWND box = GetForegroundWindow();
        wchar_t className[16] = L"";
        if (box != nullptr && GetClassNameW(box, className, 16) && std::wstring(className) == L"#32770") {
            std::wstring text;
            for (HWND child = nullptr; (child = FindWindowExW(box, child, L"Static", nullptr)) != nullptr;) {
                wchar_t part[2048] = L"";
                GetWindowTextW(child, part, 2048);
                text += part;
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return text;
        }
        Sleep(50);
    }
    return L"(no message box)";
}

// A UTF-16 file of odd length is cut off inside a character: the tool says so in its box,
// leaves the file as it was and sends no key.
TEST_F(ToolFromEditor, Utf16OfOddLengthIsRefusedUntouchedWithoutKey) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"", L"cut.txt");
    const std::string content = Utf16(L"一行目\r\n二", false) + "\x8C";
    ASSERT_TRUE(WriteBytes(file, content));
    std::wstring message;

    HostRun run = RunHost(work, file, {work.ToolCopy(ToolPath()), {L"-S"}, {L"--key-timeout", L"1500"}},
                          [&] { message = ReadAndCloseMessageBox(); });

    SCOPED_TRACE(Dump(run.report));
    EXPECT_NE(message.find(Wide("UTF-16 のファイルの長さが奇数です。")), std::wstring::npos) << Utf8(message);
    EXPECT_NE(message.find(Wide("ファイルは変更していません。")), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(run.report["run1.tool_ended"], "1");
    EXPECT_EQ(run.report["run1.tool_exit"], "1") << "the file could not be converted";
    EXPECT_EQ(run.report["run1.f5_down"], "0");
    EXPECT_EQ(run.report["run1.f5_up"], "0");
    EXPECT_EQ(run.report["stray_f5"], "0");
    EXPECT_TRUE(ReadBytes(file) == content);
}

HWND PathBox(HWND window) { return FindWindowExW(window, nullptr, L"Edit", nullptr); }

// The focus in another thread's window.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The text boxes of the tool's window in tab order: 0 the path, 1 the digit count, 2 the
// first number, 3 the increment.
HWND Box(HWND window, int index) {
    HWND box = nullptr;
    for (int i = 0; i <= index; ++i) box = FindWindowExW(window, box, L"Edit", nullptr);
    return box;
}

// The tool's window once it is in front with the focus in the box (the path box unless
// told), or nullptr after 20 s.
HWND ToolWindowInFront(int focusedBox = 0) {
    HWND window = nullptr;
    const bool inFront = PumpUntil(
        [&] {
            window = FindWindowW(L"ZorvekMainWindow", L"Zorvek");
            return window != nullptr && IsWindowVisible(window) && GetForegroundWindow() == window &&
                   FocusOf(window) == Box(window, focusedBox);
        },
        20000);
    return inFront ? window : nullptr;
}

BOOL CALLBACK CollectLabelText(HWND child, LPARAM texts) {
    wchar_t className[16] = L"";
    GetClassNameW(child, className, 16);
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[1024] = L"";
        GetWindowTextW(child, text, 1024);
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
    }
    return TRUE;
}

// Whether one of the window's labels (the guidance line among them) shows the text.
bool ShowsLabel(HWND window, const std::string& utf8) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, CollectLabelText, reinterpret_cast<LPARAM>(&texts));
    return std::find(texts.begin(), texts.end(), Wide(utf8)) != texts.end();
}

std::wstring Text(HWND window) {
    wchar_t text[1024] = L"";
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

bool WholeTextSelected(HWND box) {
    const auto selection = static_cast<DWORD>(SendMessageW(box, EM_GETSEL, 0, 0));
    return LOWORD(selection) == 0 && HIWORD(selection) == Text(box).size();
}

// Clicks the add button where it is on the screen; returns what went wrong, or nothing.
std::string ClickAdd(HWND window) {
    const HWND add = FindWindowExW(window, nullptr, L"Button", Wide("行番号追加").c_str());
    if (add == nullptr) return "no add button";
    ClickOn(add);
    return {};
}

// What a user does in the tool's window: it waits for the window in front, tabs from the path
// to the digit count, types it and clicks the add button where it is on the screen.
// Returns what went wrong, or nothing.
std::string TypeDigitCountAndClickAdd(const std::wstring& expectedPath, const std::wstring& digitCount) {
    const HWND window = ToolWindowInFront();
    if (window == nullptr) return "the tool's window did not come to the front";
    wchar_t shown[1024] = L"";
    SendMessageW(PathBox(window), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(shown));
    if (expectedPath != shown) return "the path box holds " + Utf8(shown);
    for (int i = 0; i < 3; ++i) Press(VK_TAB);  // past the add and remove buttons
    TypeText(digitCount);
    return ClickAdd(window);
}

// Started by the editor with a path it cannot use, the tool opens its window and says why at
// once, the focus in the path box: the user can mend the path without pressing a button. The
// window closed without a run, the tool ends with 3; it sent no key and made no file.
TEST_F(ToolFromEditor, AnUnusablePathOpensTheWindowWithItsReason) {
    WorkFolder work;
    const std::wstring missing = work.FilePath(L"", L"無い.txt");
    const std::wstring readOnly = work.FilePath(L"", L"読み取り専用.txt");
    ASSERT_TRUE(WriteBytes(readOnly, "a\r\n"));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        std::wstring path;
        const char* reason;
    } cases[] = {
        {missing, "ファイルのパスが存在しません。"},
        {readOnly, "指定されたファイルのパスは、読み取り専用です。"},
    };
    const std::wstring tool = work.ToolCopy(ToolPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        std::string userProblem;
        HostRun run =
            RunHost(work, c.path, {tool, {L"-S"}, {L"--tool-timeout", L"30000", L"--window-grace", L"20000"}}, [&] {
                const HWND window = ToolWindowInFront();
                if (window == nullptr) {
                    userProblem = "the window did not come to the front with the focus in the path";
                    return;
                }
                if (!PumpUntil([&] { return ShowsLabel(window, c.reason); })) {
                    userProblem = "the window does not say why";
                }
                Press(VK_ESCAPE);
            });

        SCOPED_TRACE(Dump(run.report));
        EXPECT_EQ(userProblem, "");
        EXPECT_EQ(run.report["run1.tool_window"], "1");
        EXPECT_EQ(run.report["run1.tool_ended"], "1");
        EXPECT_EQ(run.report["run1.tool_exit"], "3") << "no usable path, the window closed without a run";
        EXPECT_EQ(run.report["run1.f5_down"], "0");
        EXPECT_EQ(run.report["run1.f5_up"], "0");
        EXPECT_EQ(run.report["stray_f5"], "0");
    }
    EXPECT_FALSE(TryReadBytes(missing).has_value());
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Too many digits: after "桁数オーバー" the window is back with the keyboard in the
// digit-count box, its text selected and the reason in the guidance line; Tab and Esc work at
// once, and the tool ends with 2, the file as it was.
TEST_F(ToolFromEditor, AfterTooManyDigitsTheKeyboardIsInTheDigitCount) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"", L"four.txt");
    const std::string content = "a\r\nb\r\nc\r\nd\r\n";
    ASSERT_TRUE(WriteBytes(file, content));
    const std::wstring tool = work.ToolCopy(ToolPath());
    ASSERT_TRUE(WriteBytes(tool.substr(0, tool.find_last_of(L'\\')) + L"\\Zorvek.ini", "[setup]\r\nlen=2\r\n"));
    std::wstring message;
    std::string userProblem;

    HostRun run = RunHost(work, file, {tool, {L"-S"}, {L"--tool-timeout", L"40000", L"--window-grace", L"30000"}}, [&] {
        message = ReadAndCloseMessageBox();
        const HWND window = ToolWindowInFront(1);
        if (window == nullptr) {
            userProblem = "the window did not come back with the focus in the digit count";
            return;
        }
        if (!PumpUntil([&] { return WholeTextSelected(Box(window, 1)); })) {
            const auto selection = static_cast<DWORD>(SendMessageW(Box(window, 1), EM_GETSEL, 0, 0));
            userProblem += "the digit count is not selected (" + std::to_string(LOWORD(selection)) + " to " +
                           std::to_string(HIWORD(selection)) + " of " + Utf8(Text(Box(window, 1))) + "); ";
        }
        if (!PumpUntil([&] { return ShowsLabel(window, "行番号の桁数が足りません。桁数を増やしてください。"); })) {
            userProblem += "the guidance line does not say why; ";
        }
        Press(VK_TAB);
        if (!PumpUntil([&] { return FocusOf(window) == Box(window, 2); })) userProblem += "Tab did not move on; ";
        Press(VK_ESCAPE);
    });

    SCOPED_TRACE(Dump(run.report));
    EXPECT_EQ(Utf8(message), "桁数オーバー");
    EXPECT_EQ(userProblem, "");
    EXPECT_EQ(run.report["run1.tool_ended"], "1") << "Esc did not end the tool";
    EXPECT_EQ(run.report["run1.tool_exit"], "2");
    EXPECT_EQ(run.report["run1.f5_down"], "0");
    EXPECT_TRUE(ReadBytes(file) == content);
}

// An editor that runs its tools through a shell without a window of its own (cmd.exe): the
// editor is the nearest program above the tool with a window, and gets the key.
TEST_F(ToolFromEditor, ThroughAShellWithoutAWindowTheEditorGetsTheKey) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"", L"shell.txt");
    ASSERT_TRUE(WriteBytes(file, "a\r\n"));

    HostRun run = RunHost(work, file, {work.ToolCopy(ToolPath()), {L"-S"}, {L"--launcher", Quoted(LauncherPath())}});

    EXPECT_EQ(run.exitCode, 0u) << Dump(run.report);
    ExpectRun(run.report, 1, "00100 a\r\n");
    EXPECT_EQ(run.report["stray_f5"], "0");
}

// The tool started by some other program than the editor (a shell in a window of its own, a
// launcher or a scheduled task without one) while the editor merely stands in front: the
// editor did not start the tool and gets no key, though the file is converted.
TEST_F(ToolFromEditor, StartedElsewhereWhileTheEditorIsInFrontSendsItNoKey) {
    for (const bool shellWindow : {true, false}) {
        SCOPED_TRACE(shellWindow ? "a shell with a window of its own" : "a program without a window");
        WorkFolder work;
        const std::wstring file = work.FilePath(L"", L"elsewhere.txt");
        ASSERT_TRUE(WriteBytes(file, "a\r\n"));
        const std::wstring tool = work.ToolCopy(ToolPath());
        std::string userProblem;
        DWORD toolExit = 0;

        HostRun run = RunHost(work, file, {L"", {}, {L"--watch", L"yes", L"--tool-timeout", L"40000"}}, [&] {
            HWND editor = nullptr;
            if (!PumpUntil(
                    [&] {
                        editor = FindWindowW(L"ZorvekE2EHostEditor", nullptr);
                        return editor != nullptr && GetForegroundWindow() == editor;
                    },
                    20000)) {
                userProblem = "the editor did not come to the front";
                return;
            }
            std::wstring commandLine = Quoted(tool) + L" " + Quoted(file) + L" -S";
            if (shellWindow) commandLine = Quoted(LauncherPath()) + L" --window " + commandLine;
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process{};
            if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process)) {
                userProblem = "the tool did not start";
            } else {
                if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) userProblem = "the tool did not end";
                GetExitCodeProcess(process.hProcess, &toolExit);
                CloseHandle(process.hProcess);
                CloseHandle(process.hThread);
            }
            if (GetForegroundWindow() != editor) userProblem += "; the editor was no longer in front";
            Pump(1500);  // time for a key to arrive
            PostMessageW(editor, WM_CLOSE, 0, 0);
        });

        SCOPED_TRACE(Dump(run.report));
        EXPECT_EQ(userProblem, "");
        EXPECT_EQ(toolExit, 0u);
        EXPECT_EQ(ReadBytes(file), "00100 a\r\n");
        EXPECT_EQ(run.report["result"], "watched");
        EXPECT_EQ(run.report["stray_f5"], "0") << "the editor in front got a key";
    }
}

// Run with a path but no mode, the tool opens its window over the editor. The user types a
// digit count and clicks the add button; the tool numbers the file, ends, and the editor,
// in front again, gets one F5 key-down and shows the numbered text.
TEST_F(ToolFromEditor, WindowForAPathWithoutModeAddsNumbersOnAClick) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"窓", L"メモ 帳.txt");
    ASSERT_TRUE(WriteBytes(file, ShiftJis("一行目\r\n表示\r\n")));
    std::string userProblem;

    HostRun run = RunHost(
        work, file, {work.ToolCopy(ToolPath()), {L"\"\""}, {L"--tool-timeout", L"40000", L"--window-grace", L"30000"}},
        [&] { userProblem = TypeDigitCountAndClickAdd(file, L"3"); });

    SCOPED_TRACE(Dump(run.report));
    EXPECT_EQ(userProblem, "");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.report["run1.command_line"], Utf8(L"\"" + work.ToolCopy(ToolPath()) + L"\" \"" + file + L"\""));
    EXPECT_EQ(run.report["run1.foreground"], "1");
    EXPECT_EQ(run.report["run1.tool_window"], "1");
    EXPECT_EQ(run.report["run1.tool_window_title"], "Zorvek");
    EXPECT_EQ(run.report["run1.tool_ended"], "1");
    EXPECT_EQ(run.report["run1.tool_exit"], "0");
    ExpectOnePress(run.report, 1);
    EXPECT_EQ(run.report["run1.reloaded"], "1");
    const std::string numbered = ShiftJis("100 一行目\r\n200 表示\r\n");
    EXPECT_EQ(run.report["run1.file_hex"], Hex(numbered)) << Readable(Unhex(run.report["run1.file_hex"]));
    EXPECT_EQ(run.report["run1.shown_hex"], Hex(numbered)) << Readable(Unhex(run.report["run1.shown_hex"]));
    EXPECT_EQ(run.report["stray_f5"], "0");
    EXPECT_EQ(ReadBytes(file), numbered);
}

// Started without a path (from a shortcut, say) while the editor merely stands behind it,
// the tool numbers the file named in its window and sends no key: the program behind never
// asked for one, and in it F5 may mean anything.
TEST_F(ToolFromEditor, WindowStartedWithoutAPathSendsNoKey) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"", L"gaiyou.txt");
    ASSERT_TRUE(WriteBytes(file, "a\r\nb\r\n"));
    std::string userProblem;

    HostRun run = RunHost(
        work, file,
        {work.ToolCopy(ToolPath()),
         {L"\"\""},
         {L"--pass-path", L"no", L"--tool-timeout", L"40000", L"--window-grace", L"30000", L"--key-timeout", L"1500"}},
        [&] {
            const HWND window = ToolWindowInFront();
            if (window == nullptr) {
                userProblem = "the tool's window did not come to the front";
                return;
            }
            TypeText(file);
            userProblem = ClickAdd(window);
        });

    SCOPED_TRACE(Dump(run.report));
    EXPECT_EQ(userProblem, "");
    EXPECT_EQ(run.report["run1.command_line"], Utf8(Quoted(work.ToolCopy(ToolPath()))));
    EXPECT_EQ(run.report["run1.foreground"], "1");
    EXPECT_EQ(run.report["run1.tool_ended"], "1");
    EXPECT_EQ(run.report["run1.tool_exit"], "0");
    EXPECT_EQ(ReadBytes(file), "00100 a\r\n00200 b\r\n");
    EXPECT_EQ(run.report["run1.f5_down"], "0");
    EXPECT_EQ(run.report["run1.f5_sysdown"], "0");
    EXPECT_EQ(run.report["stray_f5"], "0");
    EXPECT_EQ(run.exitCode, 2u) << "the host waited for a key in vain";
}

// The F5 messages that reached the bystander, a window of another program than the editor.
int bystanderKeys = 0;

LRESULT CALLBACK CountBystanderKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) &&
        wParam == VK_F5) {
        ++bystanderKeys;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Started by the editor with a path alone, the tool finishes while another program is in
// front: the editor is not, so neither gets a key. The add command goes to the tool's window
// as its button sends it, since a click would bring that window in front again.
TEST_F(ToolFromEditor, ABystanderInFrontInsteadOfTheEditorGetsNoKey) {
    WorkFolder work;
    const std::wstring file = work.FilePath(L"", L"bystander.txt");
    ASSERT_TRUE(WriteBytes(file, "a\r\n"));
    WNDCLASSW kind{};
    kind.lpfnWndProc = CountBystanderKeys;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"ZorvekE2EBystander";
    RegisterClassW(&kind);
    // To the right of the editor's window, so that the tool's window, centred over the
    // editor, leaves it free to be clicked.
    const HWND bystander = CreateWindowExW(0, kind.lpszClassName, L"Bystander", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 720,
                                           60, 360, 240, nullptr, nullptr, kind.hInstance, nullptr);
    ASSERT_NE(bystander, nullptr);
    bystanderKeys = 0;
    std::string userProblem;

    HostRun run = RunHost(
        work, file,
        {work.ToolCopy(ToolPath()),
         {L"\"\""},
         {L"--tool-timeout", L"40000", L"--window-grace", L"30000", L"--key-timeout", L"1500"}},
        [&] {
            const HWND window = ToolWindowInFront();
            const HWND add =
                window != nullptr ? FindWindowExW(window, nullptr, L"Button", Wide("行番号追加").c_str()) : nullptr;
            if (add == nullptr) {
                userProblem = "the tool's window is missing";
                return;
            }
            // A click that lands while the tool's window is still settling in front may leave
            // it there, and Wine may hand the front to the editor for a moment before the
            // bystander keeps it: the user clicks again until the bystander stays in front.
            bool inFront = false;
            for (int click = 0; click < 3 && !inFront; ++click) {
                ClickOn(bystander);
                inFront = PumpUntil([&] { return GetForegroundWindow() == bystander; }, 2000);
                Pump(1500);
                inFront = inFront && GetForegroundWindow() == bystander;
            }
            if (!inFront) {
                userProblem = "the bystander did not come to the front";
                return;
            }
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(add), BN_CLICKED), reinterpret_cast<LPARAM>(add));
        });
    Pump(500);  // the keys that reached the bystander meanwhile
    DestroyWindow(bystander);

    SCOPED_TRACE(Dump(run.report));
    EXPECT_EQ(userProblem, "");
    EXPECT_EQ(run.report["run1.tool_ended"], "1");
    EXPECT_EQ(run.report["run1.tool_exit"], "0");
    EXPECT_EQ(ReadBytes(file), "00100 a\r\n");
    EXPECT_EQ(bystanderKeys, 0);
    EXPECT_EQ(run.report["run1.f5_down"], "0");
    EXPECT_EQ(run.report["stray_f5"], "0");
}

// The harness itself, with the stand-in tool made to send other keys: it must see a key-up
// when one is sent, and give up within its bounds when no key comes.
struct KeyCase {
    const wchar_t* keys;
    const char* downs;
    const char* ups;
    DWORD hostExit;
};

void PrintTo(const KeyCase& keyCase, std::ostream* os) { *os << Utf8(keyCase.keys); }

class HostEditorSelfCheck : public ::testing::TestWithParam<KeyCase> {
   protected:
    void TearDown() override { SetEnvironmentVariableW(L"ZORVEK_FAKE_TOOL_KEYS", nullptr); }
};

TEST_P(HostEditorSelfCheck, CountsTheKeysTheToolSends) {
    const KeyCase& keyCase = GetParam();
    WorkFolder work;
    std::wstring file = work.FilePath(L"", L"keys.txt");
    ASSERT_TRUE(WriteBytes(file, "a\r\n"));
    SetEnvironmentVariableW(L"ZORVEK_FAKE_TOOL_KEYS", keyCase.keys);

    HostRun run = RunHost(work, file, {FakeToolPath(), {L"-S"}, {L"--key-timeout", L"1500"}});

    SCOPED_TRACE(Dump(run.report));
    EXPECT_EQ(run.exitCode, keyCase.hostExit);
    EXPECT_EQ(run.report["run1.tool_ended"], "1");
    EXPECT_EQ(run.report["run1.f5_down"], keyCase.downs);
    EXPECT_EQ(run.report["run1.f5_up"], keyCase.ups);
    EXPECT_EQ(run.report["run1.reloaded"], std::string(keyCase.downs) == "0" ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(FakeTool, HostEditorSelfCheck,
                         ::testing::Values(KeyCase{L"down", "1", "0", 0}, KeyCase{L"downup", "1", "1", 0},
                                           KeyCase{L"none", "0", "0", 2}),
                         [](const auto& test) { return Utf8(test.param.keys); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // A run whose only outcome is a skip tells ctest so, instead of passing quietly.
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkipExitCode;
    return result;
}
