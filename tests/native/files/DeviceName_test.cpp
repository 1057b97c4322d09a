#include "files/DeviceName.h"

#include <gtest/gtest.h>

TEST(NamesDevice, KnowsTheDevicesInEveryFolderAndNothingElse) {
    const char* devices[] = {
        "CON",    "nul",      "Prn",           "aux.txt",           "COM1",  "com9.log", "LPT1",
        "lpt9",   "CON .txt", "C:\\work\\nul", "C:\\a\\CON.tar.gz", "D:aux", "sub/com3", "\\\\.\\COM1",
        "conin$", "CONOUT$"};
    for (const char* path : devices) EXPECT_TRUE(files::NamesDevice(path)) << path;
    // Each entry here differs from a device name by a digit, a suffix or a prefix, or puts CON in
    // a folder rather than in the file name.
    const char* files[] = {"CONSOLE.txt",
                           "con1",
                           "COM0",
                           "COM10",
                           "lpt",
                           "nul_x",
                           "C:\\CON\\a.txt",
                           "xcon",
                           "C:\\work\\a.txt",
                           "",
                           "\\\\?\\C:\\a.txt",
                           "auxiliary"};
    for (const char* path : files) EXPECT_FALSE(files::NamesDevice(path)) << path;
}
