/*
 * Gives a tray form, its picture boxes, its menu bar and that bar's menus their handles in the
 * shared table, and hands popup requests to the shared popup object.
 */
#include "platform/qt/tray/qt_tray_form_window.h"

#include "platform/qt/tray/qt_tray_popup.h"

namespace ostrevane {

QtTrayMenuBar::QtTrayMenuBar(QtTrayState& state)
    : bar_(state.runtime), handle_(state.handles, *this) {
    // Handles are added in the order the bar reports its menus, so an index here matches the bar's
    // position. The callback keeps `this`, so this object must stay at its address.
    bar_.MenuAdded = [this, &state](QtMenu& menu) { menus_.emplace_back(state.handles, menu); };
}

HMENU QtTrayMenuBar::MenuHandle(std::int32_t position) const {
    if (position < 0 || position >= static_cast<std::int32_t>(menus_.size())) return 0;
    return menus_[static_cast<std::size_t>(position)].Handle();
}

QtTrayFormWindow::QtTrayFormWindow(QtTrayState& state, QtTrayPopup& popup)
    : state_(state), popup_(popup), handle_(state.handles, *this), menuBar_(state) {}

PictureBox& QtTrayFormWindow::AddPictureBox(const std::string&) {
    pictureBoxes_.push_back(std::make_unique<QtPictureBox>(state_, *this));
    return *pictureBoxes_.back();
}

void QtTrayFormWindow::PopupMenu(Menu& menu) { popup_.Show(static_cast<QtMenu&>(menu)); }

}  // namespace ostrevane
