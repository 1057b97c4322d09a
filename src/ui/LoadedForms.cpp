/*
 * Keeps one process-wide list of loaded forms, each present once, handed out as a copy so callers
 * may unload forms while walking it.
 */
#include "ui/LoadedForms.h"

#include <algorithm>

namespace {
std::vector<LoadedForm*>& Forms() {
    static std::vector<LoadedForm*> forms;
    return forms;
}
}  // namespace

void AddLoadedForm(LoadedForm* form) {
    if (std::find(Forms().begin(), Forms().end(), form) == Forms().end()) Forms().push_back(form);
}

void RemoveLoadedForm(LoadedForm* form) { std::erase(Forms(), form); }

std::vector<LoadedForm*> LoadedForms() { return Forms(); }
