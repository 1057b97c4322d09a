// Synthesised keys arrive through the real input queue at a window of ours that has the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/Keyboard_win.h"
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
    void TearDown() override { DestroyWindow(window_); }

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
};

// A press leaves the key up for the whole system: the user's next F5 is a new press, not a
// repeat that an editor may drop.
TEST_F(PressKey, IsAKeyDownAndItsKeyUpWithTheScanCode) {
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        received.clear();
        platform::Keyboard::PressKey(platform::Keyboard::kVkF5);
        received = KeysArrived();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(received[1].message, static_cast<UINT>(WM_KEYUP));
        for (const KeyMessage& key : received) {
            EXPECT_EQ(key.key, static_cast<WPARAM>(VK_F5));
            EXPECT_EQ((static_cast<UINT>(key.detail) >> 16) & 0xFF, MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC));
        }
        EXPECT_EQ(received[0].detail & (LPARAM{1} << 30), 0) << "the key-down came as a repeat";
        EXPECT_EQ(GetAsyncKeyState(VK_F5) & 0x8000, 0) << "F5 is held";
    }
}

}  // namespace
