#pragma once
#include <utility>

#include "base/SkipOnError.h"

namespace base {

// Runs steps in order where a step that fails is skipped and the next one runs.
template <typename... Steps>
void RunEachStep(Steps&&... steps) noexcept {
    (SkipOnError(std::forward<Steps>(steps)), ...);
}

// The object a step needs; its absence fails the step.
struct MissingObject {};

template <typename T>
T& Need(T* object) {
    if (object == nullptr) throw MissingObject{};
    return *object;
}

}  // namespace base
