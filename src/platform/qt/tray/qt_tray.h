#pragma once

#include <QIcon>

#include "platform/qt/tray/qt_notify_icons.h"
#include "platform/qt/tray/qt_tray_menus.h"
#include "platform/qt/tray/qt_tray_options.h"
#include "platform/qt/tray/qt_tray_state.h"
#include "platform/qt/tray/qt_tray_windows.h"

namespace ostrevane {

class QtFormsRuntime;

// The notification area, menus and tray forms on Qt: three services over one table of window
// and menu handles. The tray form is given each of them by its interface.
class QtTray {
public:
    using Options = QtTrayOptions;

    QtTray(QtFormsRuntime& runtime, QIcon programIcon, Options options);
    QtTray(const QtTray&) = delete;
    QtTray& operator=(const QtTray&) = delete;

    QtNotifyIcons& Icons() { return icons_; }
    const QtNotifyIcons& Icons() const { return icons_; }
    QtTrayMenus& Menus() { return menus_; }
    const QtTrayMenus& Menus() const { return menus_; }
    QtTrayWindows& Windows() { return windows_; }

private:
    QtTrayState state_;
    QtTrayWindows windows_;
    QtTrayMenus menus_;
    QtNotifyIcons icons_;
};

}  // namespace ostrevane
