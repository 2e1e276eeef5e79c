#pragma once

#include <functional>

namespace ostrevane {

// The system asking the program to end while it runs.
class EndRequests {
public:
    enum class Cause {
        SessionEnding,  // the user's session ends (logging off, shutting down)
        Stopped,        // the program alone is stopped: a signal, a task list's "end task"
    };

    virtual ~EndRequests() = default;
    // `handler` runs on the user-interface thread, at most once, from whatever event loop is
    // running, a nested one too (a message box); it ends the program. An empty one stops
    // listening.
    virtual void WhenEndRequested(std::function<void(Cause)> handler) = 0;
};

}  // namespace ostrevane
