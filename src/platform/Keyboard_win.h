#pragma once
#include <cstdint>

namespace platform {

namespace Keyboard {
inline constexpr uint8_t kVkF5 = 116;
// F5's scan code is the same on every PC keyboard layout, so sending it asks the layout nothing.
inline constexpr uint8_t kScanCodeF5 = 0x3F;

// A press of the virtual key: its key-down and its key-up, with the scan code, as one piece
// of the system's keyboard input, so that no key is left held for the whole system.
void PressKey(uint8_t virtualKey);

// Starts the keyboard side of the window system on a thread of its own, so that it gets
// ready while a file converts: the first keyboard call of a process loads the display
// driver, which under Wine takes about 50 ms that would otherwise come after the file is
// written. Sends nothing. Whatever else asks the window system on the way (which program
// the key is for) runs on that thread too, as alsoOnThread. Wait, or the destructor, waits
// for that thread; it must end before the process does, as it may be loading libraries.
class KeyboardWarmUp {
   public:
    explicit KeyboardWarmUp(void (*alsoOnThread)() = nullptr);
    KeyboardWarmUp(const KeyboardWarmUp&) = delete;
    KeyboardWarmUp& operator=(const KeyboardWarmUp&) = delete;
    ~KeyboardWarmUp() { Wait(); }
    void Wait();

   private:
    void (*alsoOnThread_)();
    void* thread_ = nullptr;  // the thread's handle; none when it did not start
};
}  // namespace Keyboard

}  // namespace platform
