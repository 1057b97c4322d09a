/*
 * Tests subBase::UnloadAllForms against the LoadedForms registry. FakeForm registers itself when
 * constructed and leaves when destroyed, and its Unload calls UnloadAllForms again. This shows
 * that re-entering from an unload handler runs each window's handler exactly once and leaves the
 * registry empty.
 */
#include "ui/LoadedForms.h"

#include <gtest/gtest.h>

#include "ui/subBase.h"

namespace {

// A window whose unload handler unloads every window, as the main window's does.
class FakeForm : public LoadedForm {
   public:
    FakeForm() { AddLoadedForm(this); }
    ~FakeForm() override { RemoveLoadedForm(this); }
    void Unload() override {
        // UnloadAllForms reaches this window again while its own handler is still running, and the
        // flag ends that second entry.
        if (unloading_) return;
        unloading_ = true;
        ++unloadHandlerRuns;
        subBase::UnloadAllForms();
        RemoveLoadedForm(this);
    }
    int unloadHandlerRuns = 0;

   private:
    bool unloading_ = false;
};

}  // namespace

TEST(UnloadAllForms, WithNoWindowDoesNothing) {
    // ASSERT rather than EXPECT, because forms left over from another test would make the result
    // meaningless.
    ASSERT_TRUE(LoadedForms().empty());
    subBase::UnloadAllForms();
    EXPECT_TRUE(LoadedForms().empty());
}

TEST(UnloadAllForms, FromAnUnloadHandlerUnloadsEachWindowOnce) {
    FakeForm first, second;
    first.Unload();
    EXPECT_EQ(first.unloadHandlerRuns, 1);
    EXPECT_EQ(second.unloadHandlerRuns, 1);
    EXPECT_TRUE(LoadedForms().empty());
}
