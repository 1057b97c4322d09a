#pragma once
// Portable: the native tests include it too.
#include <cstdint>
#include <functional>

#include "base/ErrorRecord.h"

// The number of the error that the action raises, or 0 when it raises none.
inline int32_t ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::RaisedError& error) {
        return error.Record().Number;
    }
    return 0;
}
