#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace ostrevane {

// How long a started program has to map its first window before it is left alone. Long enough
// for a large program on a loaded machine, short enough that a program that never maps a window
// costs nothing for long.
inline constexpr std::chrono::milliseconds kWindowStyleWatchTime{15000};

// Applies a window style to the first top-level window a started program maps, on X11 with a
// window manager that follows the EWMH. A program cannot be handed a window state on Linux, so
// the style is applied afterwards: the styler keeps a connection of its own to the X server
// while any watch is pending and follows the window manager's client list (a property change on
// the root window, no polling). A new client window whose _NET_WM_PID names a process of the
// watched session is the program's; it gets the style and the watch ends. A watch also ends when
// its time is up. With no watch pending the connection is closed: nothing is left to wake the
// program. Off X11 (Wayland, offscreen) styles are accepted and not applied.
class X11WindowStyler {
public:
    explicit X11WindowStyler(std::chrono::milliseconds watchTime = kWindowStyleWatchTime);
    ~X11WindowStyler();
    X11WindowStyler(const X11WindowStyler&) = delete;
    X11WindowStyler& operator=(const X11WindowStyler&) = delete;

    // Watches for the first window of a process of `session` (a program just started in a
    // session of its own) and gives it `windowStyle`. Returns at once.
    void Watch(pid_t session, std::int16_t windowStyle);

    // Watches that have neither found their window nor run out of time.
    std::size_t PendingWatches() const { return watches_.size(); }

private:
    struct PendingWatch {
        pid_t session;
        std::int16_t windowStyle;
        bool begun;                      // the X server was asked which window is active
        std::uint32_t previouslyActive;  // the window that had the focus when the program started
        std::chrono::steady_clock::time_point deadline;
    };
    class Connection;

    void BeginWatches();
    void ReadEvents();
    void LookAtNewWindows();
    void Apply(std::uint32_t window, const PendingWatch& watch);
    void EndExpiredWatches();
    void Close();

    std::chrono::milliseconds watchTime_;
    std::vector<PendingWatch> watches_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;  // the connection's socket has events to read
    std::unique_ptr<QTimer> timer_;  // watches begin, or the first pending one runs out of time
};

}  // namespace ostrevane
