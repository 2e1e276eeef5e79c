#include "platform/qt/tray/qt_tray.h"

#include <QGuiApplication>
#include <utility>

namespace ostrevane {
namespace {

// Where a client opens no popup that no click on one of its windows asked for (Wayland), the
// popup is a window of its own unless told otherwise.
bool PopupAsWindow(const QtTrayOptions& options) {
    return options.popupAsWindow.value_or(
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

}  // namespace

QtTray::QtTray(QtFormsRuntime& runtime, QIcon programIcon, Options options)
    : state_(runtime),
      windows_(state_, PopupAsWindow(options)),
      menus_(state_),
      icons_(state_, std::move(programIcon), std::move(options)) {}

}  // namespace ostrevane
