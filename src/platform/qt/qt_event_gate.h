#pragma once

#include <functional>
#include <memory>

#include "platform/qt/qt_forms_runtime.h"

namespace ostrevane {

// Lets a control's event through to its handler only while its form is loaded and the program
// has not ended: an unloaded form's window may linger until Qt deletes it, and after End no
// handler of any form runs.
class EventGate {
public:
    EventGate(const QtFormsRuntime& runtime, std::shared_ptr<bool> formLoaded)
        : runtime_(&runtime), formLoaded_(std::move(formLoaded)) {}

    bool Open() const { return *formLoaded_ && !runtime_->HasEnded(); }

    // Calls a copy of the handler, so it may unload the form that raised it.
    void Raise(const std::function<void()>& handler) const {
        if (!Open()) return;
        if (auto copy = handler) copy();
    }

private:
    const QtFormsRuntime* runtime_;
    std::shared_ptr<bool> formLoaded_;
};

}  // namespace ostrevane
