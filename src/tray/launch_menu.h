#pragma once

namespace ostrevane {

class MenuControlArray;
class Module1;

// Creates launch items 1..n from the program list, item i captioned with ProgName(i) as
// stored. Expects only the template to exist. Any run-time error ends the build silently,
// leaving the items made so far; an empty list gives no items.
void BuildLaunchMenu(const Module1& module1, MenuControlArray& mnuLaunch);

// Removes every launch item, counting them from the menu, and leaves the template.
void ClearLaunchMenu(MenuControlArray& mnuLaunch);

}  // namespace ostrevane
