#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/menu.h"

struct HMENU__;

namespace ostrevane {

class Win32FormsRuntime;
class Win32Menu;

// The text a menu item shows for a caption: ShownName's, and where that is wider than half the
// work area in the system's menu font, cut to that width with "...", so the popup stays on the
// screen. Only the text shown is cut; the item keeps its caption whole.
std::string MenuItemText(const std::string& caption);

// A menu item of a Win32 menu, known to it by a 16-bit command identifier. A caption of exactly
// "-" makes it a separator; "&" marks the access key, as Windows reads it too.
class Win32MenuItem : public MenuItem {
public:
    Win32MenuItem(Win32Menu& menu, std::uint16_t id, const MenuItemSpec& design)
        : menu_(menu), id_(id), caption_(design.caption), visible_(design.visible) {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override;
    std::uint16_t Id() const { return id_; }

private:
    friend class Win32Menu;
    Win32Menu& menu_;
    std::uint16_t id_;
    std::string caption_;
    bool visible_;
    unsigned state_ = 0;  // the item's state (the default mark) while it is out of the menu
};

// A popup menu made by CreatePopupMenu. A hidden item is not in it at all, so positions count
// the shown items only, as SetMenuDefaultItem's do; an item's state (the default mark) goes with
// it through being hidden and shown again.
class Win32Menu : public Menu {
public:
    explicit Win32Menu(const Win32FormsRuntime& runtime);
    ~Win32Menu() override;
    Win32Menu(const Win32Menu&) = delete;
    Win32Menu& operator=(const Win32Menu&) = delete;

    MenuItem& AddItem(const MenuItemSpec& design) override;
    MenuItem& InsertItem(const MenuItemSpec& design, const MenuItem& before) override;
    void RemoveItem(const MenuItem& item) override;

    HMENU__* Handle() const { return menu_; }
    // Runs the Click of the item TrackPopupMenu returned; it may destroy this menu.
    void Choose(unsigned id);

private:
    friend class Win32MenuItem;
    using Items = std::list<std::unique_ptr<Win32MenuItem>>;

    MenuItem& Insert(const MenuItemSpec& design, Items::iterator before);
    std::uint16_t NewId();
    void PutIntoMenu(Items::iterator item);
    void TakeOutOfMenu(Win32MenuItem& item);
    void UpdateCaption(const Win32MenuItem& item);

    const Win32FormsRuntime& runtime_;
    HMENU__* menu_;
    // In menu order; each item's place looked up by address and by identifier, so that adding
    // and removing launch items costs the same whatever the menu's length.
    Items items_;
    std::unordered_map<const MenuItem*, Items::iterator> places_;
    std::unordered_map<std::uint16_t, Items::iterator> byId_;
    std::vector<std::uint16_t> freeIds_;
    std::uint16_t nextId_ = 1;
};

// A window's menu bar: CreateMenu, each top-level menu a popup of it.
class Win32MenuBar : public MenuBar {
public:
    explicit Win32MenuBar(const Win32FormsRuntime& runtime);
    ~Win32MenuBar() override;
    Win32MenuBar(const Win32MenuBar&) = delete;
    Win32MenuBar& operator=(const Win32MenuBar&) = delete;

    Menu& AddMenu(const std::string& name, const std::string& caption) override;
    HMENU__* Handle() const { return bar_; }

private:
    const Win32FormsRuntime& runtime_;
    HMENU__* bar_;
    std::vector<std::unique_ptr<Win32Menu>> menus_;
};

}  // namespace ostrevane
