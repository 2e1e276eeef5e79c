#pragma once

#include "platform/message_box.h"

class QWidget;

namespace ostrevane {

// Message boxes as QMessageBox: plain text only, the application title when none is given.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(std::string applicationTitle);
    int MsgBox(const std::string& prompt, int buttons,
               const std::optional<std::string>& title = std::nullopt) override;

private:
    std::string applicationTitle_;
};

}  // namespace ostrevane
