#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace ostrevane {

// How the Qt tray finds a tray to show its icons in and how it shows the popup. Every member
// left empty takes what suits the desktop the program runs on.
struct QtTrayOptions {
    // False: icons are made at once, tray or not (offscreen tests and benchmarks).
    bool waitForTray = true;
    // How to tell whether a tray is there, and when one may have come; by default the session
    // bus and the X screen.
    std::function<bool()> statusNotifierHostPresent;
    std::function<bool()> xembedTrayPresent;
    std::function<void(QObject& owner, std::function<void()> mayHaveAppeared)> watchForTrays;
    // True: the popup is shown as a window of its own, chosen with the keyboard, instead of at
    // the pointer. By default so on Wayland, where a client opens no popup that no click on one
    // of its windows asked for.
    std::optional<bool> popupAsWindow;
    // Called once in the layer's life when the first icon has waited `noTrayFor` and no tray has
    // come: the user is told how to reach the program without one. Nothing when empty. A tray
    // that comes later still gets the icon.
    std::function<void()> noTrayCame;
    std::chrono::milliseconds noTrayFor{5000};
};

}  // namespace ostrevane
