#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ostrevane {

// Following the list file for changes someone else makes (a hand edit, a sync tool, an atomic
// replace), as the platform hears of them.
class ListFileWatch {
public:
    // The file is followed for as long as this lives.
    class Following {
    public:
        virtual ~Following() = default;
    };

    virtual ~ListFileWatch() = default;
    // From now on `changed` runs on the user-interface thread, from the event loop, a moment
    // after the file at `path` may have changed; it is not entered again while it runs.
    virtual std::unique_ptr<Following> Follow(const std::string& path,
                                              std::function<void()> changed) = 0;
};

}  // namespace ostrevane
