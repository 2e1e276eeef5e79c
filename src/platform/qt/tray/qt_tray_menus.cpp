/*
 * Answers menu calls by looking handles up by type in the shared table: a form's handle leads to
 * its menu bar, the bar's handle and a position lead to a menu, and that menu's handle reaches its
 * default item or its widget. A handle of another type finds nothing and gives 0 or null.
 */
#include "platform/qt/tray/qt_tray_menus.h"

#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_tray_form_window.h"

namespace ostrevane {

HMENU QtTrayMenus::GetMenu(std::uint32_t hWnd) {
    const QtTrayFormWindow* form = state_.handles.Find<QtTrayFormWindow>(hWnd);
    return form == nullptr ? 0 : form->MenuBarHandle();
}

HMENU QtTrayMenus::GetSubMenu(HMENU hMenu, std::int32_t nPos) {
    const QtTrayMenuBar* bar = state_.handles.Find<QtTrayMenuBar>(hMenu);
    return bar == nullptr ? 0 : bar->MenuHandle(nPos);
}

std::int32_t QtTrayMenus::SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                             std::uint32_t fByPos) {
    QtMenu* menu = state_.handles.Find<QtMenu>(hMenu);
    // Items are named by position alone: a zero `fByPos` changes nothing and returns 0.
    if (menu == nullptr || fByPos == 0) return 0;
    if (uItem == 0xFFFFFFFFu) {
        menu->ClearDefault();
        return 1;
    }
    return menu->SetDefaultByPosition(uItem) ? 1 : 0;
}

QMenu* QtTrayMenus::MenuWidget(HMENU hMenu) const {
    QtMenu* menu = state_.handles.Find<QtMenu>(hMenu);
    return menu == nullptr ? nullptr : menu->Widget();
}

}  // namespace ostrevane
