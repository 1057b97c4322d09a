#pragma once
#include <utility>

namespace base {

// Runs one step of a procedure whose failing steps are skipped: an error raised by the
// step ends the step, and the caller goes on with the next one.
template <class Step>
void SkipOnError(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// A condition whose evaluation may fail; a failure counts as false.
template <class Condition>
bool HoldsOrFails(Condition&& condition) noexcept {
    try {
        return std::forward<Condition>(condition)();
    } catch (...) {
        return false;
    }
}

}  // namespace base
