#include <gtest/gtest.h>

#include <string>

#include "list_fixture.h"

namespace ostrevane {
namespace {

using UserActions = ListFixture;

// Within one user action a warning is shown once, however often its failure recurs; a different
// failure is still shown, an action inside another is part of it, and outside any action every
// warning is shown.
TEST_F(UserActions, AFailureRecurringWithinOneActionIsToldOnce) {
    LoadEntries({{"A", "/bin/a", 0}});
    files.FailChangesTo(kListPath, "Permission denied");
    const std::string denied =
        std::string("Cannot save the program list to '") + kListPath + "': Permission denied";
    const std::string full =
        std::string("Cannot save the program list to '") + kListPath + "': No space left on device";
    const auto told = [&] {
        std::vector<std::string> prompts;
        for (const auto& box : boxes.Boxes()) prompts.push_back(box.prompt);
        return prompts;
    };

    list.SaveList();
    list.SaveList();
    EXPECT_EQ(told(), (std::vector<std::string>{denied, denied}));
    boxes.Clear();
    {
        const Module1::UserAction action(list);
        list.SaveList();
        list.SaveList();
        files.FailNextWrite("No space left on device");
        list.SaveList();
        {
            const Module1::UserAction inner(list);
            list.SaveList();
        }
        list.SaveList();
    }
    EXPECT_EQ(told(), (std::vector<std::string>{denied, full}));
    list.SaveList();
    EXPECT_EQ(told(), (std::vector<std::string>{denied, full, denied}));
}

}  // namespace
}  // namespace ostrevane
