#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

unsigned MessageBoxStyle(int buttons) {
    switch (buttons) {
        case vbOKCancelQuestion:
            return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
        case vbExclamation:
            return MB_OK | MB_ICONEXCLAMATION;
        default:
            return MB_OK;
    }
}

Win32MessageBoxes::Win32MessageBoxes(const Win32FormsRuntime& runtime, std::string applicationTitle)
    : runtime_(runtime), applicationTitle_(std::move(applicationTitle)) {}

int Win32MessageBoxes::MsgBox(const std::string& prompt, int buttons,
                              const std::optional<std::string>& title) {
    if (runtime_.HasEnded()) return vbCancel;
    HWND owner = GetActiveWindow();
    if (owner && (!IsWindowVisible(owner) || !runtime_.FormOf(owner))) owner = nullptr;
    // Without an owner the box disables the program's windows itself, and comes to the front:
    // it may be asked for from the tray, with no window of the program active.
    UINT style = MessageBoxStyle(buttons) | MB_SETFOREGROUND;
    if (!owner) style |= MB_TASKMODAL;
    const std::string caption = title.value_or(applicationTitle_);
    const int answer = MessageBoxA(owner, prompt.c_str(), caption.c_str(), style);
    // The box's own loop ends on the program's end, with no button pressed.
    if (runtime_.HasEnded()) return vbCancel;
    return answer == IDOK ? vbOK : vbCancel;
}

}  // namespace ostrevane
