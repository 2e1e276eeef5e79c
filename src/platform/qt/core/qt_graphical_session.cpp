/*
 * Tells whether there is a graphical session to use and, if its display does not answer, which one
 * failed. GraphicalSessionAvailable only reads the platform option and the environment, while
 * UnreachableDisplayMessage opens a brief connection to each display in turn and stops at the
 * first that answers. In both, a non-empty option wins over QT_QPA_PLATFORM, and a platform other
 * than xcb or Wayland counts as usable without a check.
 */
#include "platform/qt/core/qt_graphical_session.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <cstring>

namespace ostrevane {
namespace {

// The platforms Qt tries, in order: the one chosen, else Wayland's and X's when their variables
// are set, as Qt's own default does.
QStringList PlatformsTried(const QString& platformOption, const EnvironmentLookup& environment) {
    const QString chosen =
        platformOption.isEmpty() ? environment("QT_QPA_PLATFORM") : platformOption;
    QStringList names;
    // A choice of blanks only counts as no choice.
    if (chosen.trimmed().isEmpty()) {
        if (!environment("WAYLAND_DISPLAY").isEmpty()) names << "wayland";
        if (!environment("DISPLAY").isEmpty()) names << "xcb";
        return names;
    }
    // "wayland;xcb:argument" gives "wayland", then "xcb".
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
        names << entry.section(u':', 0, 0).trimmed();
    }
    return names;
}

// Connects as Qt's X platform does, through libxcb, loaded only here: a start that hands its
// request to a running copy does not load it. Without libxcb, Qt cannot use X either; that is
// left to Qt to report.
bool XServerAnswers(const QByteArray& display) {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    // Stays true when a function is not found, which leaves the verdict to Qt as a missing library
    // does.
    bool answers = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.constData(), nullptr);
        // xcb_connect returns a connection object even on failure, so the error has to be asked
        // for, and the object must be released in both cases.
        answers = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    return answers;
}

// A Wayland display is a socket: WAYLAND_DISPLAY itself when absolute, else in XDG_RUNTIME_DIR.
bool CompositorAnswers(const QByteArray& display, const QByteArray& runtimeFolder) {
    const QByteArray path = display.startsWith('/') ? display : runtimeFolder + '/' + display;
    // A relative name needs an absolute runtime folder: "wayland-0" in "/run/user/1000" becomes
    // "/run/user/1000/wayland-0", but with the folder unset there is no socket to look for.
    if (!display.startsWith('/') && !runtimeFolder.startsWith('/')) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path completely is refused too, so the zeroed address always keeps a
    // closing NUL.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // An accepted connection is proof enough; nothing is sent over it.
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

// Checks that variables are set, not that a display answers. One usable entry is enough:
// "xcb;offscreen" without DISPLAY is still true because of the second entry.
bool GraphicalSessionAvailable(const QString& platformOption,
                               const EnvironmentLookup& environment) {
    const bool x11 = !environment("DISPLAY").isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    const QString chosen =
        platformOption.isEmpty() ? environment("QT_QPA_PLATFORM") : platformOption;
    if (chosen.trimmed().isEmpty()) return x11 || wayland;

    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
        // "name:argument,argument" passes arguments to the plug-in.
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == "xcb") {
            if (x11) return true;
        } else if (name.startsWith("wayland")) {
            if (wayland) return true;
        } else if (!name.isEmpty()) {
            return true;
        }
    }
    // Also reached when the choice names no platform at all, as with ";".
    return false;
}

QString NoGraphicalSessionMessage() {
    return "ostrevane: no graphical session to show the tray icon in (DISPLAY and "
           "WAYLAND_DISPLAY are not set)";
}

}  // namespace ostrevane

namespace ostrevane {

// Returns an empty string when there is nothing to report: a display answered, a platform needs
// none, or no display was named to try.
QString UnreachableDisplayMessage(const QString& platformOption,
                                  const EnvironmentLookup& environment) {
    QString unreachable;
    for (const QString& name : PlatformsTried(platformOption, environment)) {
        if (name == "xcb") {
            const QString display = environment("DISPLAY");
            // An entry without its variable is passed over, not reported as unreachable.
            if (display.isEmpty()) continue;
            if (XServerAnswers(QFile::encodeName(display))) return {};
            // Only the first failure is kept, so with Wayland and X both silent in the default
            // order the message names the Wayland display.
            if (unreachable.isEmpty()) unreachable = "the X display " + display;
        } else if (name.startsWith("wayland")) {
            // WAYLAND_SOCKET hands the client an already open connection, so there is no socket
            // path to try.
            if (!environment("WAYLAND_SOCKET").isEmpty()) return {};
            const QString display = environment("WAYLAND_DISPLAY");
            if (display.isEmpty()) continue;
            if (CompositorAnswers(QFile::encodeName(display),
                                  QFile::encodeName(environment("XDG_RUNTIME_DIR")))) {
                return {};
            }
            if (unreachable.isEmpty()) unreachable = "the Wayland display " + display;
        } else if (!name.isEmpty()) {
            return {};
        }
    }
    if (unreachable.isEmpty()) return {};
    return "ostrevane: cannot connect to " + unreachable;
}

}  // namespace ostrevane
