#pragma once

#include <optional>
#include <string>

namespace ostrevane {

// Buttons values a message box is asked for.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancelQuestion = 33,  // OK and Cancel, question icon, OK the default
    vbExclamation = 48,       // OK with the warning icon
};

// What a message box returns.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,  // also for Esc and the close box
};

// Modal message boxes. The prompt is always plain text; a box without a title carries the
// application title. A box that the program's end closes returns vbCancel, and so does one
// opened after the end, at once.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual int MsgBox(const std::string& prompt, int buttons,
                       const std::optional<std::string>& title = std::nullopt) = 0;
};

}  // namespace ostrevane
