#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/menu.h"
#include "platform/notify_icon.h"
#include "platform/popup_request.h"
#include "platform/shared/handle_table.h"
#include "platform/tray_form.h"

namespace ostrevane {

class MemoryMenu;
class MemoryMenuBar;
class MemoryTrayFormWindow;
class MemoryPictureBox;

// The notification area, the menus and the tray forms in memory. Tests see the icons in the
// area, send them mouse messages, and see each popup as the user would: its shown items in
// order, with the separator and the default item marked.
class MemoryTray : public NotifyIcons, public MenuApi, public TrayWindows, public PopupRequest {
public:
    struct Icon {
        std::uint32_t flags = 0;
        std::uint32_t callbackMessage = 0;
        HICON hIcon = 0;
        std::string tip;  // up to the NUL
    };
    struct ShownItem {
        std::string caption;
        bool separator = false;
        bool isDefault = false;
        bool operator==(const ShownItem&) const = default;
    };
    using Popup = std::vector<ShownItem>;

    explicit MemoryTray(float twipsPerPixelX = 15.0f);
    ~MemoryTray() override;

    std::int32_t Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) override;
    HMENU GetMenu(std::uint32_t hWnd) override;
    HMENU GetSubMenu(HMENU hMenu, std::int32_t nPos) override;
    std::int32_t SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                    std::uint32_t fByPos) override;
    std::unique_ptr<TrayFormWindow> CreateTrayForm(const std::string& name) override;

    // The icons in the area by window and identifier.
    const std::map<std::pair<HWND, std::uint32_t>, Icon>& Icons() const { return icons_; }
    // Every record handed to Shell_NotifyIconA, with its message.
    const std::vector<std::pair<std::uint32_t, NOTIFYICONDATA>>& Calls() const { return calls_; }

    // The user acts on the icon: its window receives the callback message with `mouseMessage`,
    // raised as a mouse move whose X is mouseMessage * TwipsPerPixelX.
    void SendMouseMessage(HWND hWnd, std::uint32_t uID, int mouseMessage);
    // Raises the mouse move of the picture box with the window `hWnd` with this X.
    void RaiseMouseMove(HWND hWnd, float x);
    // Every icon's window gets the right button's release (517), one icon after the other.
    void ActAsIfRightButtonReleased() override;

    // What the next popups do while open: choose the shown item with this caption, or close
    // without a choice (no caption scripted).
    void ChooseInNextPopup(const std::string& caption) { choices_.push_back(caption); }
    const std::vector<Popup>& Popups() const { return popups_; }
    // The menu as a popup would show it now.
    Popup Shown(const Menu& menu) const;

    bool FormVisible(HWND hWnd) const;
    float TwipsPerPixelX() const { return twipsPerPixelX_; }

private:
    friend class MemoryMenu;
    friend class MemoryTrayFormWindow;
    friend class MemoryMenuBar;
    friend class MemoryPictureBox;

    using Handles = HandleTable<MemoryTrayFormWindow, MemoryPictureBox, MemoryMenuBar, MemoryMenu>;

    void RunPopup(Menu& menu);

    float twipsPerPixelX_;
    std::map<std::pair<HWND, std::uint32_t>, Icon> icons_;
    std::vector<std::pair<std::uint32_t, NOTIFYICONDATA>> calls_;
    Handles handles_;
    std::deque<std::string> choices_;
    std::vector<Popup> popups_;
};

}  // namespace ostrevane
