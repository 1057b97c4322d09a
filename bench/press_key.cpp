// The least a tool that sends the editor its key pays to start and end: a windowing program
// that only sends F5 (key-down) and ends. Under Wine this is the start-up of the window
// system's driver, which the console floor never loads.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const auto scanCode = static_cast<BYTE>(MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC));
    keybd_event(VK_F5, scanCode, 0, 0);
    return 0;
}
