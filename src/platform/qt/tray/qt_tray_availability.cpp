#include "platform/qt/tray/qt_tray_availability.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace ostrevane {
namespace {

// The screen number of $DISPLAY (":1.0" -> 0), which names the tray selection.
int DisplayScreen() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return 0;
    const std::string text = display;
    const std::size_t colon = text.rfind(':');
    const std::size_t dot = text.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) return 0;
    return std::atoi(text.c_str() + dot + 1);
}

// The X server connection of an X11 session; null elsewhere (Wayland, and offscreen, whose
// native interface may exist without a connection).
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

// Passes an XEmbed tray's announcement (a MANAGER message on the root window naming the tray
// selection) on to a callback, for as long as it lives.
class TrayManagerAnnouncements : public QObject, public QAbstractNativeEventFilter {
public:
    TrayManagerAnnouncements(QObject& owner, std::function<void()> announced)
        : QObject(&owner), announced_(std::move(announced)) {
        xcb_connection_t* connection = X11Connection();
        manager_ = Atom(connection, "MANAGER");
        selection_ = Atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreen()));
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TrayManagerAnnouncements() override {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == manager_ && client->data.data32[1] == selection_) {
            // Queued: the tray icon is made from the event loop, not inside Qt's event handling.
            QMetaObject::invokeMethod(this, announced_, Qt::QueuedConnection);
        }
        return false;  // Qt's own tray support sees the announcement too
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr);
        if (reply == nullptr) return XCB_ATOM_NONE;
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    std::function<void()> announced_;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
};

}  // namespace

void WatchForTrays(QObject& owner, std::function<void()> mayHaveAppeared) {
    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(service, bus,
                                                QDBusServiceWatcher::WatchForRegistration, &owner);
        QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, &owner,
                         [mayHaveAppeared] { mayHaveAppeared(); });
        // A watcher can be there before any host (a desktop whose panel starts later): the host
        // registering is told by a signal of the watcher's. A single-shot timer's start() is the
        // slot it reaches, so that no slot of our own is needed.
        auto* hostRegistered = new QTimer(&owner);
        hostRegistered->setSingleShot(true);
        hostRegistered->setInterval(0);
        QObject::connect(hostRegistered, &QTimer::timeout, &owner,
                         [mayHaveAppeared] { mayHaveAppeared(); });
        bus.connect(service, QStringLiteral("/StatusNotifierWatcher"), service,
                    QStringLiteral("StatusNotifierHostRegistered"), hostRegistered, SLOT(start()));
    }
    if (X11Connection() != nullptr) new TrayManagerAnnouncements(owner, std::move(mayHaveAppeared));
}

bool StatusNotifierHostPresent() {
    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service)) return false;
    QDBusInterface watcher(service, QStringLiteral("/StatusNotifierWatcher"), service, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool XEmbedTrayPresent() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreen());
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
    const bool present = owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}

}  // namespace ostrevane
