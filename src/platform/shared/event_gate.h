#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/forms.h"

namespace ostrevane {

// Lets a control's event through to its handler only while its form is loaded and the program
// has not ended: an event may still reach an unloaded form's window before the toolkit has
// destroyed it, and after End no handler of any form runs.
class EventGate {
public:
    EventGate(const FormsRuntime& runtime, std::shared_ptr<bool> formLoaded)
        : runtime_(&runtime), formLoaded_(std::move(formLoaded)) {}

    bool Open() const { return *formLoaded_ && !runtime_->HasEnded(); }

    // Calls a copy of the handler, so that it may unload the form that raised it (and the
    // handler with it). True when a handler ran.
    template <typename... Parameters, typename... Arguments>
    bool Raise(const std::function<void(Parameters...)>& handler, Arguments&&... arguments) const {
        if (!Open() || !handler) return false;
        auto copy = handler;
        copy(std::forward<Arguments>(arguments)...);
        return true;
    }

private:
    const FormsRuntime* runtime_;
    std::shared_ptr<bool> formLoaded_;
};

}  // namespace ostrevane
