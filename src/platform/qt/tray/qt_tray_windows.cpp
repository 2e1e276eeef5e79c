/*
 * Makes tray form windows that share one state and one popup; the name is ignored.
 */
#include "platform/qt/tray/qt_tray_windows.h"

#include "platform/qt/tray/qt_tray_form_window.h"

namespace ostrevane {

std::unique_ptr<TrayFormWindow> QtTrayWindows::CreateTrayForm(const std::string&) {
    return std::make_unique<QtTrayFormWindow>(state_, popup_);
}

}  // namespace ostrevane
