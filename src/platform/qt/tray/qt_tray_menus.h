#pragma once

#include <cstdint>

#include "platform/menu.h"
#include "platform/qt/tray/qt_tray_state.h"

class QMenu;

namespace ostrevane {

// The menu calls on the handles of the tray forms' menu bars and menus.
class QtTrayMenus : public MenuApi {
public:
    explicit QtTrayMenus(const QtTrayState& state) : state_(state) {}

    HMENU GetMenu(std::uint32_t hWnd) override;
    HMENU GetSubMenu(HMENU hMenu, std::int32_t nPos) override;
    std::int32_t SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                    std::uint32_t fByPos) override;

    // The QMenu behind a menu handle, holding every item: what a StatusNotifierItem host shows.
    QMenu* MenuWidget(HMENU hMenu) const;

private:
    const QtTrayState& state_;
};

}  // namespace ostrevane
