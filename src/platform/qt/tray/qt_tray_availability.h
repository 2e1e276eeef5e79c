#pragma once

#include <functional>

class QObject;

namespace ostrevane {

// A StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension, the Wayland panels)
// has registered with the watcher on the session bus.
bool StatusNotifierHostPresent();

// An XEmbed system tray owns the tray selection of the X screen (X11 only).
bool XEmbedTrayPresent();

// Calls `mayHaveAppeared` from the event loop whenever a tray may have come: a StatusNotifierItem
// watcher taking its name on the session bus or a host registering with it, an XEmbed tray
// announcing that it took the X screen's tray selection. Nothing is polled: while no tray comes,
// the program is not woken. The watch ends when `owner` is deleted.
void WatchForTrays(QObject& owner, std::function<void()> mayHaveAppeared);

}  // namespace ostrevane
