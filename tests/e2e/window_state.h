#pragma once

#include <string>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {

// What the window manager says of a client window: "Normal" or "Iconic" from its WM_STATE, and
// the atoms of its _NET_WM_STATE as xprop prints them.
struct WindowState {
    std::string wmState;
    std::string netWmState;

    bool Hidden() const { return netWmState.find("_NET_WM_STATE_HIDDEN") != std::string::npos; }
    bool Maximized() const {
        return netWmState.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               netWmState.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    }
    // Each state as both properties show it.
    bool NormalBothWays() const { return wmState == "Normal" && !Hidden() && !Maximized(); }
    bool IconicBothWays() const { return wmState == "Iconic" && Hidden(); }
    bool MaximizedBothWays() const { return wmState == "Normal" && !Hidden() && Maximized(); }
};

inline WindowState StateOf(const E2eSession& session, const std::string& window) {
    WindowState state;
    const std::string wmState = session.Property(window, "WM_STATE");
    for (const char* name : {"Normal", "Iconic", "Withdrawn"}) {
        if (wmState.find(std::string("window state: ") + name) != std::string::npos) {
            state.wmState = name;
        }
    }
    state.netWmState = session.Property(window, "_NET_WM_STATE");
    return state;
}

}  // namespace ostrevane::e2e
