#pragma once
#include <string>

// The process's environment variable, or empty where it is not set.
std::wstring Environment(const wchar_t* name);

// Sets an environment variable while it lives; the old value (or none) comes back at its end.
class ScopedEnvironment {
   public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

   private:
    const wchar_t* name_;
    std::wstring saved_;
    bool wasSet_;
};
