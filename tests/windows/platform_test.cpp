#include <gtest/gtest.h>
#include <windows.h>

#include "platform/WinText_win.h"

TEST(Platform, AnsiCodePageIsShiftJis) { EXPECT_EQ(GetACP(), 932u); }

TEST(Platform, Utf8BecomesTheAnsiCodePage) {
    EXPECT_EQ(platform::Utf8ToAnsi("行番号 abc"), "\x8d\x73\x94\xd4\x8d\x86 abc");
}

// The program converts UTF-8 itself; it gives what Windows' own conversion gives, broken
// sequences and unpaired surrogates included. (How many U+FFFD an encoded surrogate or a
// code beyond U+10FFFF gives differs between Windows versions and Wine; the program's own
// UTF-8 is made from wide text and has neither.)
TEST(Platform, Utf8AndWideConvertAsWindowsDoes) {
    const auto systemWide = [](const std::string& utf8) {
        std::wstring wide(utf8.size(), L'\0');
        wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                            wide.data(), static_cast<int>(wide.size()))));
        return wide;
    };
    const auto systemUtf8 = [](const std::wstring& wide) {
        std::string utf8(wide.size() * 3, '\0');
        utf8.resize(
            static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                                    static_cast<int>(utf8.size()), nullptr, nullptr)));
        return utf8;
    };
    for (const std::string utf8 :
         {"C:\\文書\\a.txt", "\xF0\x9D\x9F\x98", "\x80", "a\xC3", "\xE8\xA1z", "\xC0\xAF", "\xFF"}) {
        EXPECT_EQ(platform::Utf8ToWide(utf8), systemWide(utf8)) << utf8.size();
    }
    for (const std::wstring wide : {L"C:\\文書\\a.txt", L"a\xD835", L"\xDFD8z", L"\xD835\xD835\xDFD8"}) {
        EXPECT_EQ(platform::WideToUtf8(wide), systemUtf8(wide)) << wide.size();
    }
}
