#include <gtest/gtest.h>
#include <windows.h>

#include "platform/WinText_win.h"

TEST(Platform, AnsiCodePageIsShiftJis) { EXPECT_EQ(GetACP(), 932u); }

TEST(Platform, Utf8BecomesTheAnsiCodePage) { EXPECT_EQ(Utf8ToAnsi("行番号 abc"), "\x8d\x73\x94\xd4\x8d\x86 abc"); }
