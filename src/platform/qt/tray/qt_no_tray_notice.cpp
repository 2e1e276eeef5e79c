/*
 * Builds the text telling the user that no tray shows the icon, and sends it to the session's
 * notification service or to standard error. The text is made first, so both routes carry the same
 * words. Standard error is used at once when the session bus is not connected, or later, from the
 * event loop, when the call ends in an error.
 */
#include "platform/qt/tray/qt_no_tray_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>

namespace ostrevane {
namespace {

bool OnGnome(const std::string& currentDesktops) {
    // Whole entries are compared, not substrings: "ubuntu:GNOME" splits into two names and
    // matches, while "GNOME-Classic" alone does not. An empty string gives no names, so false.
    const QStringList names =
        QString::fromStdString(currentDesktops).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return names.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

void PrintNotice(const NoTrayNotice& notice) {
    // The summary has no full stop of its own, so the format adds it.
    std::fprintf(stderr, "%s. %s\n", notice.summary.c_str(), notice.body.c_str());
    std::fflush(stderr);
}

}  // namespace

NoTrayNotice NoTrayNoticeFor(const std::string& currentDesktops) {
    NoTrayNotice notice;
    notice.summary = "Ostrevane is running";
    notice.body =
        "No system tray has shown its icon. To open its menu, start Ostrevane again, or bind "
        "the command \"ostrevane --menu\" to a key.";
    if (OnGnome(currentDesktops)) {
        notice.body +=
            " On GNOME, the AppIndicator extension (gnome-shell-extension-appindicator) shows "
            "the icon in the top bar.";
    }
    return notice;
}

void TellNoTrayShows() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const NoTrayNotice notice = NoTrayNoticeFor(desktops == nullptr ? "" : desktops);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        PrintNotice(notice);
        return;
    }
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (the
    // server's default).
    notify << QStringLiteral("Ostrevane") << 0U << QStringLiteral("ostrevane")
           << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body)
           << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("ostrevane")}} << -1;
    // A session without a notification service answers with an error (no such name, and none
    // that the bus can start): then the notice goes to standard error.
    auto* answer =
        new QDBusPendingCallWatcher(bus.asyncCall(notify, 10000), QCoreApplication::instance());
    // The notice is captured by value because this function has returned by the time the answer
    // comes.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer,
                     [notice](QDBusPendingCallWatcher* call) {
                         // No reply within the 10000 ms given above counts as an error too.
                         if (call->isError()) PrintNotice(notice);
                         // Deleted later, since the watcher is still emitting this signal.
                         call->deleteLater();
                     });
}

}  // namespace ostrevane
