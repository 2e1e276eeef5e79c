#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/menu.h"

namespace ostrevane {

// Run-time errors of control arrays.
enum ControlArrayError : int {
    kControlArrayElementMissing = 340,
    kObjectAlreadyLoaded = 360,
    kCannotUnloadDesignControl = 362,
};

// A menu control array: items of one name told apart by a 16-bit index. Element 0 is made with
// the form and serves as the template; every loaded element starts as a copy of it and stands
// in the menu after the elements of lower index, before the item that follows the array.
class MenuControlArray {
public:
    // `element0` and `follower` are items of `menu`; `follower` stands right after the array.
    MenuControlArray(Menu& menu, MenuItem& element0, const MenuItem& follower);
    MenuControlArray(const MenuControlArray&) = delete;
    MenuControlArray& operator=(const MenuControlArray&) = delete;
    ~MenuControlArray();

    // Raises 360 when the element exists.
    void Load(std::int16_t index);
    // Raises 362 for element 0 and 340 for an element that does not exist.
    void Unload(std::int16_t index);
    // The highest index present: 0 while only the template exists.
    std::int16_t UBound() const;
    // Raises 340 for an element that does not exist.
    MenuItem& operator()(std::int16_t index) const;

    std::function<void(std::int16_t index)> Click;

private:
    MenuItem& Wire(std::int16_t index, MenuItem& item);

    Menu& menu_;
    const MenuItem& follower_;
    std::map<std::int16_t, MenuItem*> elements_;
};

}  // namespace ostrevane
