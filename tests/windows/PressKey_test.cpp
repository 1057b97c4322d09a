// Synthesised keys arrive through the real input queue at a window of ours that has the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/ToolApi_win.h"
#include "support/RealInput.h"

namespace {

using real_input::PumpUntil;

struct KeyMessage {
    UINT message;
    WPARAM key;
    LPARAM detail;
    HWND window;
};
std::vector<KeyMessage> received;

LRESULT CALLBACK RecordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Key-down and key-up events; the WM_CHAR that Tab's key-down translates into is no event.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        received.push_back({message, wParam, lParam, window});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class PressKey : public ::testing::Test {
   protected:
    void SetUp() override {
        WNDCLASSW kind = {};
        kind.lpfnWndProc = RecordKeys;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.lpszClassName = L"KeyRecorder";
        RegisterClassW(&kind);
        window_ = CreateWindowExW(0, L"KeyRecorder", L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                  nullptr, nullptr, kind.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        BringToFront(window_);
        ASSERT_EQ(GetFocus(), window_);
        received.clear();
    }
    void TearDown() override {
        ToolApi::ForgetEditorWindow();
        if (other_ != nullptr) DestroyWindow(other_);
        DestroyWindow(window_);
    }

    static void BringToFront(HWND window) {
        SetForegroundWindow(window);
        SetFocus(window);
        ASSERT_TRUE(PumpUntil([window] { return GetForegroundWindow() == window && GetFocus() == window; }));
    }

    // The keys that arrived before a marker key sent after them: input arrives in the order
    // it was sent, so once the marker is here, whatever was sent before it is here too.
    static std::vector<KeyMessage> KeysArrived() {
        keybd_event(kMarker, 0, 0, 0);
        keybd_event(kMarker, 0, KEYEVENTF_KEYUP, 0);
        const auto isMarker = [](const KeyMessage& key) { return key.key == kMarker; };
        EXPECT_TRUE(PumpUntil([&] { return std::count_if(received.begin(), received.end(), isMarker) == 2; }))
            << "the marker key did not arrive";
        std::vector<KeyMessage> keys;
        std::copy_if(received.begin(), received.end(), std::back_inserter(keys), std::not_fn(isMarker));
        return keys;
    }
    static constexpr BYTE kMarker = VK_F24;

    HWND window_ = nullptr;
    HWND other_ = nullptr;
};

TEST_F(PressKey, OneKeyDownWithItsScanCodeAndNoKeyUp) {
    struct Case {
        void (*press)();
        UINT key;
    } cases[] = {
        {[] { ToolApi::PressKey(ToolApi::kVkF5); }, VK_F5},
        {ToolApi::PressTab, VK_TAB},
    };
    for (const auto& c : cases) {
        received.clear();
        c.press();
        received = KeysArrived();
        ASSERT_EQ(received.size(), 1u) << c.key;
        EXPECT_EQ(received[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(received[0].key, c.key);
        const UINT scanCode = (static_cast<UINT>(received[0].detail) >> 16) & 0xFF;
        EXPECT_EQ(scanCode, MapVirtualKeyA(c.key, MAPVK_VK_TO_VSC));
        EXPECT_NE(scanCode, 0u);
    }
}

// The key for the editor goes out only while the window noted as the editor's is in front:
// never to another program that came in front, and never when no editor was noted.
TEST_F(PressKey, ForTheEditorOnlyWhileItsWindowIsInFront) {
    other_ = CreateWindowExW(0, L"KeyRecorder", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 450, 100, 300, 200, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other_, nullptr);
    struct Case {
        const char* name;
        bool noteEditor;
        HWND inFront;
        size_t keys;
    } cases[] = {
        {"editor in front", true, window_, 1},
        {"another window in front", true, other_, 0},
        {"no editor noted", false, window_, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BringToFront(window_);
        if (c.noteEditor) {
            ToolApi::NoteEditorWindow();
        } else {
            ToolApi::ForgetEditorWindow();
        }
        BringToFront(c.inFront);
        ASSERT_EQ(GetForegroundWindow(), c.inFront);
        received.clear();
        ToolApi::PressKeyForEditor(ToolApi::kVkF5);
        received = KeysArrived();
        ASSERT_EQ(received.size(), c.keys);
        if (c.keys == 1) {
            EXPECT_EQ(received[0].key, static_cast<WPARAM>(VK_F5));
            EXPECT_EQ(received[0].window, window_);
        }
    }
}

}  // namespace
