#pragma once

#include <string>

#include "platform/message_box.h"

namespace ostrevane {

class Win32FormsRuntime;

// Message boxes with MessageBoxA. The box belongs to the program's active form, if one is
// shown: it stays above it and the activation goes back to it. A box the program's end closes,
// and one asked for after the end, answers Cancel.
class Win32MessageBoxes : public MessageBoxes {
public:
    Win32MessageBoxes(const Win32FormsRuntime& runtime, std::string applicationTitle);
    int MsgBox(const std::string& prompt, int buttons,
               const std::optional<std::string>& title = std::nullopt) override;

private:
    const Win32FormsRuntime& runtime_;
    std::string applicationTitle_;
};

// The MessageBoxA style for a message box's buttons value.
unsigned MessageBoxStyle(int buttons);

}  // namespace ostrevane
