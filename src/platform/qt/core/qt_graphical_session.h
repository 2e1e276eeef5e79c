#pragma once

#include <QString>
#include <functional>

namespace ostrevane {

// Reads one environment variable; empty when it is unset.
using EnvironmentLookup = std::function<QString(const char* name)>;

// Whether Qt will find a display server to connect to. The platforms tried are the one named
// with -platform (`platformOption`), else those of QT_QPA_PLATFORM ("wayland;xcb" tries each in
// turn), else Qt's default of xcb or wayland. xcb needs DISPLAY and wayland WAYLAND_DISPLAY;
// any other plug-in (offscreen, minimal, vnc, eglfs ...) is taken to need no session. Without a
// display Qt prints a warning and aborts; the program checks first and says so in one line.
bool GraphicalSessionAvailable(const QString& platformOption, const EnvironmentLookup& environment);

// The one line for standard error when there is none.
QString NoGraphicalSessionMessage();

// Whether the display server Qt would use answers: an X server is connected to and greets (with
// the session's authorization), a Wayland compositor's socket takes a connection. With several
// platforms to try, one that answers is enough. Empty when one does, or when the platform needs
// none; else the one line for standard error, naming the display that could not be reached (a
// stale DISPLAY in a tmux or ssh session, a compositor that has ended). Qt would abort there.
QString UnreachableDisplayMessage(const QString& platformOption,
                                  const EnvironmentLookup& environment);

}  // namespace ostrevane
