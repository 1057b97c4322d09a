#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A message box as the user saw it.
struct SeenBox {
    std::wstring title;
    std::wstring text;
    std::vector<int> buttons;  // control ids of the visible buttons, in creation order
    bool stopIcon = false;     // the critical-stop icon
    bool anyIcon = false;
    HWND owner = nullptr;
    bool ownerEnabled = false;  // while the box was up
};

// While it lives, every message box this thread opens is read when it becomes active and
// closed with its OK button, so a test never waits for a user.
class BoxWatcher {
   public:
    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;
    const std::vector<SeenBox>& Boxes() const { return boxes_; }

   private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<SeenBox> boxes_;
    std::vector<HWND> windows_;  // a box is activated more than once
};
