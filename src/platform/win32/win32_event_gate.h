#pragma once

#include <functional>
#include <memory>

#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

// Lets a control's event through to its handler only while its form is loaded and the program
// has not ended: a message may still reach an unloaded form's window before it is destroyed,
// and after End no handler of any form runs.
class EventGate {
public:
    EventGate(const Win32FormsRuntime& runtime, std::shared_ptr<bool> formLoaded)
        : runtime_(&runtime), formLoaded_(std::move(formLoaded)) {}

    bool Open() const { return *formLoaded_ && !runtime_->HasEnded(); }

    // Calls a copy of the handler, so it may unload the form that raised it.
    template <typename... Args>
    void Raise(const std::function<void(Args...)>& handler, Args... args) const {
        if (!Open()) return;
        if (auto copy = handler) copy(args...);
    }

private:
    const Win32FormsRuntime* runtime_;
    std::shared_ptr<bool> formLoaded_;
};

}  // namespace ostrevane
