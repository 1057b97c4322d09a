#pragma once
#include <vector>

// The list of loaded windows that UnloadAllForms walks. A window adds itself when it is
// created and removes itself when it is unloaded.
class LoadedForm {
   public:
    virtual ~LoadedForm() = default;
    // Runs the window's unload handler once and destroys the window; a second call while
    // or after unloading does nothing.
    virtual void Unload() = 0;
};

void AddLoadedForm(LoadedForm* form);
void RemoveLoadedForm(LoadedForm* form);
std::vector<LoadedForm*> LoadedForms();
