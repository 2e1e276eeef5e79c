#pragma once

#include <memory>
#include <string>

#include "platform/qt/tray/qt_tray_popup.h"
#include "platform/qt/tray/qt_tray_state.h"
#include "platform/tray_form.h"

namespace ostrevane {

// Makes the tray forms' windows, which share one way of showing their popups.
class QtTrayWindows : public TrayWindows {
public:
    QtTrayWindows(QtTrayState& state, bool popupAsWindow)
        : state_(state), popup_(state.runtime, popupAsWindow) {}

    std::unique_ptr<TrayFormWindow> CreateTrayForm(const std::string& name) override;

    // The popup's window while it is shown as one, else nullptr.
    PopupChooser* OpenChooser() const { return popup_.OpenChooser(); }

private:
    QtTrayState& state_;
    QtTrayPopup popup_;
};

}  // namespace ostrevane
