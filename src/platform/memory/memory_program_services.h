#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/end_request.h"
#include "platform/list_file_watch.h"

namespace ostrevane {

// The list file's watch in memory: a test sees which file is followed and reports a change as
// the platform would, once its event loop runs.
class MemoryListFileWatch : public ListFileWatch {
public:
    std::unique_ptr<Following> Follow(const std::string& path,
                                      std::function<void()> changed) override;

    // The path followed now; empty while none is.
    std::string Followed() const;
    // Someone else changed the file: the callback runs, when the file is still followed.
    void ReportChange();

private:
    struct Watch {
        std::string path;
        std::function<void()> changed;
    };
    // The watch lives as long as the program holds its Following.
    std::weak_ptr<Watch> watch_;
};

// The system's requests to end the program, raised by a test.
class MemoryEndRequests : public EndRequests {
public:
    void WhenEndRequested(std::function<void(Cause)> handler) override {
        handler_ = std::move(handler);
    }
    // The system asks the program to end; the handler runs at most once, as on every platform.
    void RequestEnd(Cause cause);
    std::vector<Cause> Raised() const { return raised_; }

private:
    std::function<void(Cause)> handler_;
    std::vector<Cause> raised_;
};

}  // namespace ostrevane
