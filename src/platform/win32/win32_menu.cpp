#include "platform/win32/win32_menu.h"

#include <windows.h>

#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

namespace {

constexpr char kSeparator[] = "-";

// The item's type and text as the menu shows them.
struct ShownItem {
    explicit ShownItem(const std::string& caption)
        : separator(caption == kSeparator), text(separator ? std::string() : ShownName(caption)) {}
    void Describe(MENUITEMINFOA& info) {
        info.fMask |= MIIM_FTYPE;
        if (separator) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fType = MFT_STRING;
            info.fMask |= MIIM_STRING;
            info.dwTypeData = text.data();
        }
    }
    bool separator;
    std::string text;
};

}  // namespace

void Win32MenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (visible_) menu_.UpdateCaption(*this);
}

void Win32MenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        menu_.PutIntoMenu(menu_.byId_.at(id_));
    } else {
        menu_.TakeOutOfMenu(*this);
    }
}

Win32Menu::Win32Menu(const Win32FormsRuntime& runtime)
    : runtime_(runtime), menu_(CreatePopupMenu()) {}

Win32Menu::~Win32Menu() { DestroyMenu(menu_); }

MenuItem& Win32Menu::AddItem(const MenuItemSpec& design) { return Insert(design, items_.end()); }

MenuItem& Win32Menu::InsertItem(const MenuItemSpec& design, const MenuItem& before) {
    const auto place = places_.find(&before);
    return Insert(design, place == places_.end() ? items_.end() : place->second);
}

MenuItem& Win32Menu::Insert(const MenuItemSpec& design, Items::iterator before) {
    const std::uint16_t id = NewId();
    const auto at = items_.insert(before, std::make_unique<Win32MenuItem>(*this, id, design));
    places_.emplace(at->get(), at);
    byId_.emplace(id, at);
    if (design.visible) PutIntoMenu(at);
    return **at;
}

void Win32Menu::RemoveItem(const MenuItem& item) {
    const auto place = places_.find(&item);
    if (place == places_.end()) return;
    const auto at = place->second;
    Win32MenuItem& removed = **at;
    if (removed.visible_) RemoveMenu(menu_, removed.id_, MF_BYCOMMAND);
    freeIds_.push_back(removed.id_);
    byId_.erase(removed.id_);
    places_.erase(place);
    items_.erase(at);
}

// Command identifiers are 16-bit; those of removed items are used again, so a list rebuilt
// any number of times never runs out of them.
std::uint16_t Win32Menu::NewId() {
    if (!freeIds_.empty()) {
        const std::uint16_t id = freeIds_.back();
        freeIds_.pop_back();
        return id;
    }
    return nextId_++;
}

// The item goes in right before the next shown item after it, or at the end.
void Win32Menu::PutIntoMenu(Items::iterator item) {
    Win32MenuItem& shown = **item;
    ShownItem look(shown.caption_);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE;
    info.wID = shown.id_;
    info.fState = shown.state_;
    look.Describe(info);
    auto next = std::next(item);
    while (next != items_.end() && !(*next)->visible_) ++next;
    if (next != items_.end()) {
        InsertMenuItemA(menu_, (*next)->id_, FALSE, &info);
    } else {
        InsertMenuItemA(menu_, static_cast<UINT>(GetMenuItemCount(menu_)), TRUE, &info);
    }
}

void Win32Menu::TakeOutOfMenu(Win32MenuItem& item) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (GetMenuItemInfoA(menu_, item.id_, FALSE, &info)) item.state_ = info.fState;
    RemoveMenu(menu_, item.id_, MF_BYCOMMAND);
}

void Win32Menu::UpdateCaption(const Win32MenuItem& item) {
    ShownItem look(item.caption_);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    look.Describe(info);
    SetMenuItemInfoA(menu_, item.id_, FALSE, &info);
}

void Win32Menu::Choose(unsigned id) {
    if (runtime_.HasEnded()) return;
    const auto found = byId_.find(static_cast<std::uint16_t>(id));
    if (found == byId_.end()) return;
    // A copy: the command may destroy the item and the menu.
    if (auto click = (*found->second)->Click) click();
}

Win32MenuBar::Win32MenuBar(const Win32FormsRuntime& runtime)
    : runtime_(runtime), bar_(CreateMenu()) {}

Win32MenuBar::~Win32MenuBar() {
    // The menus are let go first: each destroys its own popup.
    while (GetMenuItemCount(bar_) > 0) RemoveMenu(bar_, 0, MF_BYPOSITION);
    DestroyMenu(bar_);
}

Menu& Win32MenuBar::AddMenu(const std::string&, const std::string& caption) {
    menus_.push_back(std::make_unique<Win32Menu>(runtime_));
    AppendMenuA(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menus_.back()->Handle()),
                caption.c_str());
    return *menus_.back();
}

}  // namespace ostrevane
