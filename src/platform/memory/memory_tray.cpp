/*
 * Plays the notification area, menus and tray forms with plain objects that are found through one
 * handle table. Windows, menu bars and menus enter themselves in it, and the system-style calls
 * look a handle up by type; a failed lookup gives 0 or does nothing. A message sent to an icon
 * arrives as MouseMove on the picture box its hWnd names, and a handler that calls PopupMenu
 * reaches RunPopup, which records the popup and clicks the scripted choice. All of this runs
 * synchronously within the call. Forms and menus refer to the tray's table, so the tray must
 * outlive them.
 */
#include "platform/memory/memory_tray.h"

#include <algorithm>

namespace ostrevane {

// Keeps the caption and visibility of its spec but not the name; items are told apart by address
// or caption.
class MemoryMenuItem : public MenuItem {
public:
    explicit MemoryMenuItem(const MenuItemSpec& design)
        : caption_(design.caption), visible_(design.visible) {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }

private:
    std::string caption_;
    bool visible_;
};

// Holds its items by pointer, so the references that AddItem and InsertItem return stay valid
// while the vector grows, until the item is removed.
class MemoryMenu : public Menu {
public:
    explicit MemoryMenu(MemoryTray& tray) : handle_(tray.handles_, *this) {}

    MenuItem& AddItem(const MenuItemSpec& design) override {
        items_.push_back(std::make_unique<MemoryMenuItem>(design));
        return *items_.back();
    }
    MenuItem& InsertItem(const MenuItemSpec& design, const MenuItem& before) override {
        // If `before` is not in this menu, Find gives end() and the new item goes last.
        const auto at = Find(before);
        return **items_.insert(at, std::make_unique<MemoryMenuItem>(design));
    }
    void RemoveItem(const MenuItem& item) override {
        // The default mark is a bare pointer to an item, so it must be cleared before the item is
        // destroyed. The item has to be in this menu, as erase does not accept end().
        if (defaultItem_ == &item) defaultItem_ = nullptr;
        items_.erase(Find(item));
    }

    HMENU Handle() const { return handle_.Handle(); }
    const std::vector<std::unique_ptr<MemoryMenuItem>>& Items() const { return items_; }
    const MenuItem* DefaultItem() const { return defaultItem_; }
    void SetDefaultItem(const MenuItem* item) { defaultItem_ = item; }

private:
    // Compares addresses, so two items with the same caption stay distinct.
    std::vector<std::unique_ptr<MemoryMenuItem>>::iterator Find(const MenuItem& item) {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const auto& candidate) { return candidate.get() == &item; });
    }

    MemoryTray::Handles::Entry handle_;
    std::vector<std::unique_ptr<MemoryMenuItem>> items_;
    const MenuItem* defaultItem_ = nullptr;
};

class MemoryMenuBar : public MenuBar {
public:
    explicit MemoryMenuBar(MemoryTray& tray) : tray_(tray), handle_(tray.handles_, *this) {}

    // Name and caption are not kept; GetSubMenu finds a menu by its position in the order of
    // adding.
    Menu& AddMenu(const std::string&, const std::string&) override {
        menus_.push_back(std::make_unique<MemoryMenu>(tray_));
        return *menus_.back();
    }

    HMENU Handle() const { return handle_.Handle(); }
    MemoryMenu* MenuAt(std::int32_t position) const {
        // With two menus, 0 and 1 give a menu while -1 and 2 give null. The test for negatives
        // must come before the cast to an unsigned index.
        if (position < 0 || position >= static_cast<std::int32_t>(menus_.size())) return nullptr;
        return menus_[static_cast<std::size_t>(position)].get();
    }

private:
    MemoryTray& tray_;
    MemoryTray::Handles::Entry handle_;
    std::vector<std::unique_ptr<MemoryMenu>> menus_;
};

// Has a handle of its own, apart from its form's; an icon must carry this one as its hWnd for
// mouse messages to arrive here.
class MemoryPictureBox : public PictureBox {
public:
    MemoryPictureBox(MemoryTray& tray, HICON picture)
        : handle_(tray.handles_, *this), picture_(picture) {}
    HWND hWnd() const override { return handle_.Handle(); }
    HICON PictureHandle() const override { return picture_; }

private:
    MemoryTray::Handles::Entry handle_;
    HICON picture_;
};

class MemoryTrayFormWindow : public TrayFormWindow {
public:
    explicit MemoryTrayFormWindow(MemoryTray& tray)
        : tray_(tray), handle_(tray.handles_, *this), menuBar_(tray) {}

    HWND hWnd() const override { return handle_.Handle(); }
    PictureBox& AddPictureBox(const std::string&) override {
        // Every picture box shows the program's icon, one handle for all of them.
        pictureBoxes_.push_back(std::make_unique<MemoryPictureBox>(tray_, kProgramIcon));
        return *pictureBoxes_.back();
    }
    MenuBar& Menus() override { return menuBar_; }
    void Hide() override { visible_ = false; }
    // Returns only after the chosen command has run, and that command may already have destroyed
    // this form.
    void PopupMenu(Menu& menu) override { tray_.RunPopup(menu); }

    HMENU MenuBarHandle() const { return menuBar_.Handle(); }
    bool Visible() const { return visible_; }

    static constexpr HICON kProgramIcon = 0x50;

private:
    MemoryTray& tray_;
    MemoryTray::Handles::Entry handle_;
    MemoryMenuBar menuBar_;
    std::vector<std::unique_ptr<MemoryPictureBox>> pictureBoxes_;
    bool visible_ = true;  // a loaded form counts as shown until it hides
};

MemoryTray::MemoryTray(float twipsPerPixelX) : twipsPerPixelX_(twipsPerPixelX) {}
MemoryTray::~MemoryTray() = default;

std::int32_t MemoryTray::Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) {
    // Recorded before any check, so refused requests show up in Calls() too.
    calls_.emplace_back(dwMessage, data);
    const auto key = std::make_pair(data.hWnd, data.uID);
    if (dwMessage == NIM_ADD) {
        // A second add for the same window and identifier is refused and leaves the first icon
        // unchanged.
        if (icons_.count(key) != 0) return 0;
        Icon icon;
        icon.flags = data.uFlags;
        icon.callbackMessage = data.uCallbackMessage;
        icon.hIcon = data.hIcon;
        // Without a NUL the tip takes all 64 characters.
        const auto nul = std::find(data.szTip.begin(), data.szTip.end(), '\0');
        icon.tip.assign(data.szTip.begin(), nul);
        icons_[key] = icon;
        return 1;
    }
    if (dwMessage == NIM_DELETE) return icons_.erase(key) != 0 ? 1 : 0;
    return 0;
}

HMENU MemoryTray::GetMenu(std::uint32_t hWnd) {
    const MemoryTrayFormWindow* form = handles_.Find<MemoryTrayFormWindow>(hWnd);
    return form == nullptr ? 0 : form->MenuBarHandle();
}

HMENU MemoryTray::GetSubMenu(HMENU hMenu, std::int32_t nPos) {
    const MemoryMenuBar* bar = handles_.Find<MemoryMenuBar>(hMenu);
    if (bar == nullptr) return 0;
    const MemoryMenu* menu = bar->MenuAt(nPos);
    return menu == nullptr ? 0 : menu->Handle();
}

std::int32_t MemoryTray::SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                            std::uint32_t fByPos) {
    MemoryMenu* found = handles_.Find<MemoryMenu>(hMenu);
    // Works by position only; a zero fByPos is refused.
    if (found == nullptr || fByPos == 0) return 0;
    MemoryMenu& menu = *found;
    // The highest unsigned value, -1 in signed terms, takes the default mark away instead of
    // naming a position.
    if (uItem == 0xFFFFFFFFu) {
        menu.SetDefaultItem(nullptr);
        return 1;
    }
    std::uint32_t position = 0;
    // Counts shown items only: with A, a hidden B and C, position 1 is C. A position past the last
    // shown item returns 0 and keeps the earlier mark.
    for (const auto& item : menu.Items()) {
        if (!item->Visible()) continue;
        if (position++ == uItem) {
            menu.SetDefaultItem(item.get());
            return 1;
        }
    }
    return 0;
}

std::unique_ptr<TrayFormWindow> MemoryTray::CreateTrayForm(const std::string&) {
    return std::make_unique<MemoryTrayFormWindow>(*this);
}

void MemoryTray::SendMouseMessage(HWND hWnd, std::uint32_t uID, int mouseMessage) {
    const auto icon = icons_.find({hWnd, uID});
    // Only a callback message of WM_MOUSEMOVE becomes a MouseMove event; an icon registered with
    // another one gets nothing.
    if (icon == icons_.end() || icon->second.callbackMessage != WM_MOUSEMOVE) return;
    // At 15 twips per pixel, message 517 arrives as X 7755, and dividing by TwipsPerPixelX gives
    // 517 back.
    RaiseMouseMove(hWnd, static_cast<float>(mouseMessage) * twipsPerPixelX_);
}

void MemoryTray::ActAsIfRightButtonReleased() {
    // The keys first: a command chosen in a popup may delete an icon.
    std::vector<std::pair<HWND, std::uint32_t>> keys;
    for (const auto& [key, icon] : icons_) keys.push_back(key);
    // SendMouseMessage looks each key up again, so an icon deleted by an earlier handler is
    // skipped.
    for (const auto& [hWnd, uID] : keys) SendMouseMessage(hWnd, uID, 517);
}

void MemoryTray::RaiseMouseMove(HWND hWnd, float x) {
    const MemoryPictureBox* box = handles_.Find<MemoryPictureBox>(hWnd);
    if (box == nullptr) return;
    // A copy: the handler may unload the form that owns the picture box.
    const auto handler = box->MouseMove;
    if (handler) handler(0, 0, x, 0.0f);
}

MemoryTray::Popup MemoryTray::Shown(const Menu& menu) const {
    // The cast is unchecked: the menu must be a MemoryMenu, as those of this tray's forms are.
    const auto& memoryMenu = static_cast<const MemoryMenu&>(menu);
    Popup shown;
    for (const auto& item : memoryMenu.Items()) {
        if (!item->Visible()) continue;
        shown.push_back(
            {item->Caption(), item->Caption() == "-", memoryMenu.DefaultItem() == item.get()});
    }
    return shown;
}

void MemoryTray::RunPopup(Menu& menu) {
    // Recorded before the click, so the entry shows the menu as it was when opened, ahead of any
    // popup the command opens.
    popups_.push_back(Shown(menu));
    if (choices_.empty()) return;
    const std::string choice = choices_.front();
    // Taken off before the click, so a popup opened by the command uses the next choice. A caption
    // that matches no shown item is used up as well, and the popup closes without a click.
    choices_.pop_front();
    for (const auto& item : static_cast<MemoryMenu&>(menu).Items()) {
        if (item->Visible() && item->Caption() == choice && item->Caption() != "-") {
            // A copy: the command may unload the form and its menu.
            const auto click = item->Click;
            if (click) click();
            // Must leave the loop here: the click may have destroyed the items being walked. It
            // also means the first of several equal captions wins.
            return;
        }
    }
}

bool MemoryTray::FormVisible(HWND hWnd) const {
    const MemoryTrayFormWindow* form = handles_.Find<MemoryTrayFormWindow>(hWnd);
    // An unknown handle counts as not visible.
    return form != nullptr && form->Visible();
}

}  // namespace ostrevane
