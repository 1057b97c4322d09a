#pragma once
#include <utility>

// Runs steps in order where a step that fails is skipped and the next one runs.
template <typename Step>
void RunStep(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

template <typename... Steps>
void RunEachStep(Steps&&... steps) noexcept {
    (RunStep(std::forward<Steps>(steps)), ...);
}

// The object a step needs; its absence fails the step.
struct MissingObject {};

template <typename T>
T& Need(T* object) {
    if (object == nullptr) throw MissingObject{};
    return *object;
}
