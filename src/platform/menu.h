#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ostrevane {

using HMENU = std::uint32_t;

// A caption of exactly "-" makes an item a separator; "&" marks the access key ("&&" is a
// literal ampersand).
struct MenuItemSpec {
    std::string name;
    std::string caption;
    bool visible = true;
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool Visible() const = 0;
    // A hidden item takes no place in the menu.
    virtual void SetVisible(bool visible) = 0;
    std::function<void()> Click;  // the user chose the item
};

// A top-level menu of a form's menu bar and the items it drops down, in order.
class Menu {
public:
    virtual ~Menu() = default;
    virtual MenuItem& AddItem(const MenuItemSpec& design) = 0;
    // Places a new item right before `before`, an item of this menu.
    virtual MenuItem& InsertItem(const MenuItemSpec& design, const MenuItem& before) = 0;
    // The item leaves the menu and is destroyed.
    virtual void RemoveItem(const MenuItem& item) = 0;
};

// A form's menu bar: its top-level menus from position 0 on.
class MenuBar {
public:
    virtual ~MenuBar() = default;
    virtual Menu& AddMenu(const std::string& name, const std::string& caption) = 0;
};

// The menu calls of the window system, on the handles it hands out for menu bars and menus.
class MenuApi {
public:
    virtual ~MenuApi() = default;
    // The menu bar of a form's window; 0 when it has none.
    virtual HMENU GetMenu(std::uint32_t hWnd) = 0;
    // The menu at position `nPos` of a menu bar; 0 when there is none.
    virtual HMENU GetSubMenu(HMENU hMenu, std::int32_t nPos) = 0;
    // Marks one item as the menu's default item, drawn bold. With `fByPos` nonzero `uItem` is a
    // 0-based position among the items the menu shows (hidden items take no place). The mark
    // stays with that item when items are added or removed around it. Returns nonzero on
    // success.
    virtual std::int32_t SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                            std::uint32_t fByPos) = 0;
};

}  // namespace ostrevane
