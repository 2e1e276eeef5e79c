/*
 * Simulates list-file watching and end requests: a test triggers the event, and the stored handler
 * runs synchronously.
 */
#include "platform/memory/memory_program_services.h"

#include <utility>

namespace ostrevane {

namespace {

struct Held : ListFileWatch::Following {
    explicit Held(std::shared_ptr<void> watch) : watch(std::move(watch)) {}
    std::shared_ptr<void> watch;
};

}  // namespace

std::unique_ptr<ListFileWatch::Following> MemoryListFileWatch::Follow(
    const std::string& path, std::function<void()> changed) {
    auto watch = std::make_shared<Watch>(Watch{path, std::move(changed)});
    // Only a weak reference is kept here, so destroying the returned object ends the following; a
    // later Follow replaces this one.
    watch_ = watch;
    return std::make_unique<Held>(std::move(watch));
}

std::string MemoryListFileWatch::Followed() const {
    const std::shared_ptr<Watch> watch = watch_.lock();
    return watch ? watch->path : std::string();
}

void MemoryListFileWatch::ReportChange() {
    // A copy: the callback may end the watch.
    if (const std::shared_ptr<Watch> watch = watch_.lock(); watch && watch->changed)
        watch->changed();
}

void MemoryEndRequests::RequestEnd(Cause cause) {
    // While a cause is recorded, further requests are ignored; recording precedes the handler, so
    // a nested request is dropped too.
    if (!raised_.empty()) return;
    raised_.push_back(cause);
    if (auto handler = handler_) handler(cause);
}

}  // namespace ostrevane
