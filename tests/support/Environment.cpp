/*
 * Reads an environment variable into a wide string. ScopedEnvironment sets one for a scope and
 * then restores its earlier value or its absence.
 */
#include "support/Environment.h"

#include <windows.h>

std::wstring Environment(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    // The sizing call counts the terminating null. The second call returns the length without it,
    // so the resize trims that null off.
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), needed));
    return value;
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const std::wstring& value)
    : name_(name), saved_(Environment(name)), wasSet_(GetEnvironmentVariableW(name, nullptr, 0) != 0) {
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_, wasSet_ ? saved_.c_str() : nullptr); }
