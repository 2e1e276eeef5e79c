/*
 * Judges by environment variables alone, without connecting, whether the Qt platform to be used
 * has a display, and supplies the message for when there is none.
 */
#include "platform/qt/graphical_session.h"

#include <QStringList>

namespace ostrevane {

bool GraphicalSessionAvailable(const QString& platformOption,
                               const EnvironmentLookup& environment) {
    const bool x11 = !environment("DISPLAY").isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    const QString chosen =
        platformOption.isEmpty() ? environment("QT_QPA_PLATFORM") : platformOption;
    if (chosen.trimmed().isEmpty()) return x11 || wayland;

    // One usable entry is enough: with only DISPLAY set, "wayland;xcb" fails on its first entry
    // and passes on its second.
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
        // "name:argument,argument" passes arguments to the plug-in.
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == "xcb") {
            if (x11) return true;
        } else if (name.startsWith("wayland")) {
            if (wayland) return true;
        } else if (!name.isEmpty()) {
            // Other plug-ins, such as offscreen, are taken to need neither variable.
            return true;
        }
    }
    return false;
}

QString NoGraphicalSessionMessage() {
    return "ostrevane: no graphical session to show the tray icon in (DISPLAY and "
           "WAYLAND_DISPLAY are not set)";
}

}  // namespace ostrevane
