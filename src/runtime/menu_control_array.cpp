/*
 * Keeps menu items under numeric indexes and reports their clicks through one Click handler that
 * receives the index. Wire registers element 0 at construction and each item that Load inserts
 * later. The map is ordered by index, which Load uses to place items and UBound to find the
 * highest.
 */
#include "runtime/menu_control_array.h"

#include "runtime/runtime_error.h"

namespace ostrevane {

MenuControlArray::MenuControlArray(Menu& menu, MenuItem& element0, const MenuItem& follower)
    : menu_(menu), follower_(follower) {
    Wire(0, element0);
}

MenuControlArray::~MenuControlArray() {
    // The items may outlive the array inside their menu; they must not call back into it.
    for (auto& [index, item] : elements_) item->Click = nullptr;
}

MenuItem& MenuControlArray::Wire(std::int16_t index, MenuItem& item) {
    elements_[index] = &item;
    // The handler captures this, so the array must stay at the same address while its items are
    // wired.
    item.Click = [this, index] {
        if (Click) Click(index);
    };
    return item;
}

void MenuControlArray::Load(std::int16_t index) {
    if (elements_.count(index) != 0) Raise(kObjectAlreadyLoaded);
    const MenuItem& element0 = *elements_.at(0);
    // With 0, 1 and 3 loaded, index 2 goes before 3, while index 4 goes before the follower.
    const auto higher = elements_.upper_bound(index);
    const MenuItem& before = higher == elements_.end() ? follower_ : *higher->second;
    MenuItem& item = menu_.InsertItem(
        MenuItemSpec{std::string(), element0.Caption(), element0.Visible()}, before);
    Wire(index, item);
}

void MenuControlArray::Unload(std::int16_t index) {
    if (index == 0) Raise(kCannotUnloadDesignControl);
    const auto found = elements_.find(index);
    if (found == elements_.end()) Raise(kControlArrayElementMissing);
    MenuItem* item = found->second;
    elements_.erase(found);
    menu_.RemoveItem(*item);
}

// Element 0 cannot be unloaded, so the map is never empty here.
std::int16_t MenuControlArray::UBound() const { return elements_.rbegin()->first; }

MenuItem& MenuControlArray::operator()(std::int16_t index) const {
    const auto found = elements_.find(index);
    if (found == elements_.end()) Raise(kControlArrayElementMissing);
    return *found->second;
}

}  // namespace ostrevane
