#include <gtest/gtest.h>
#include <windows.h>

#include "platform/WinText_win.h"

TEST(Platform, AnsiCodePageIsShiftJis) { EXPECT_EQ(GetACP(), 932u); }

TEST(Platform, Utf8RoundTripsThroughAnsi) {
    const std::string text = "行番号 abc";
    EXPECT_EQ(Utf8ToAnsi(text), "\x8d\x73\x94\xd4\x8d\x86 abc");
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
}
