#pragma once

#include <string>

namespace ostrevane {

// What the user is told when no tray shows the program's icon: the program runs, and how its
// menu is reached without a tray.
struct NoTrayNotice {
    std::string summary;
    std::string body;
};

// The notice for the desktop named by `currentDesktops` (XDG_CURRENT_DESKTOP, a list separated
// by colons). On GNOME, which has no tray of its own, it also names the extension that gives it
// one.
NoTrayNotice NoTrayNoticeFor(const std::string& currentDesktops);

// Tells the user the notice for this session's desktop: as a desktop notification
// (org.freedesktop.Notifications on the session bus) where the session has a notification
// service, otherwise on standard error. Returns at once; the bus answers from the event loop.
void TellNoTrayShows();

}  // namespace ostrevane
