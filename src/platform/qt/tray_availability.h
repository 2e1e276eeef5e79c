#pragma once

namespace ostrevane {

// A StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension, the Wayland panels)
// has registered with the watcher on the session bus.
bool StatusNotifierHostPresent();

// An XEmbed system tray owns the tray selection of the X screen (X11 only).
bool XEmbedTrayPresent();

}  // namespace ostrevane
