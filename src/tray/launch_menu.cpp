/*
 * Fills the popup's launch items from the program list and removes them again, so a rebuild clears
 * first and then builds.
 */
#include "tray/launch_menu.h"

#include "list/module1.h"
#include "runtime/menu_control_array.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

void BuildLaunchMenu(const Module1& module1, MenuControlArray& mnuLaunch) {
    WithErrorTrap(
        [&] {
            // The count comes from the names alone; an empty list raises here.
            const int n = module1.UBound();
            for (int i = 1; i <= n; ++i) {
                const auto index = static_cast<std::int16_t>(i);
                mnuLaunch.Load(index);
                mnuLaunch(index).SetCaption(module1.ProgName(index));
                mnuLaunch(index).SetVisible(true);
            }
        },
        [](int) {});
}

void ClearLaunchMenu(MenuControlArray& mnuLaunch) {
    // The bound is read once, before unloading changes the menu; with 2, items 1 and 2 go and
    // index 0, the template, stays.
    const int m = mnuLaunch.UBound();
    for (int i = 1; i <= m; ++i) mnuLaunch.Unload(static_cast<std::int16_t>(i));
}

}  // namespace ostrevane
