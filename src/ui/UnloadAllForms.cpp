#include "ui/LoadedForms.h"
#include "ui/subBase.h"

namespace subBase {

// Walks a copy of the list: unloading removes the window from the live list, and a window
// already being unloaded ignores the second request, so a call from an unload handler
// does not recurse.
void UnloadAllForms() {
    for (LoadedForm* form : LoadedForms()) form->Unload();
}

}  // namespace subBase
