/*
 * Tells whether a tray is there by two independent probes, one asking the watcher on the session
 * bus, the other asking the X server who owns the tray selection. Each call asks afresh and waits
 * for the replies, and a failed request counts as no tray.
 */
#include "platform/qt/tray_availability.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace ostrevane {
namespace {

// The screen number of $DISPLAY (":1.0" -> 0), which names the tray selection.
int DisplayScreen() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return 0;
    const std::string text = display;
    const std::size_t colon = text.rfind(':');
    // The search starts at the last colon because a host name may hold dots: "a.b:1.2" gives 2,
    // while "a.b:1" gives 0.
    const std::size_t dot = text.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) return 0;
    return std::atoi(text.c_str() + dot + 1);
}

}  // namespace

bool StatusNotifierHostPresent() {
    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The watcher may run with no host registered, so its name on the bus is not enough and its
    // property is read below.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service)) return false;
    QDBusInterface watcher(service, QStringLiteral("/StatusNotifierWatcher"), service, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool XEmbedTrayPresent() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    xcb_connection_t* connection = x11->connection();
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreen());
    // The 1 asks for the atom only if it already exists, so that probing does not create the name.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(selection.size()),
                        selection.c_str()),
        nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE) return false;  // nobody ever asked for it: no tray
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, name), nullptr);
    if (owner == nullptr) return false;
    // An atom outlives the tray that took the selection, so the current owner decides.
    const bool present = owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}

}  // namespace ostrevane
