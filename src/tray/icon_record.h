#pragma once

#include "platform/notify_icon.h"

namespace ostrevane {

// The tray icon's record as the form fills it at load: size 88, the picture box's window,
// identifier 1, message + icon + tip flags, WM_MOUSEMOVE as callback message, the picture's
// handle, and the tip "Ostrevane" ended by one NUL and padded with blanks to 64 characters.
NOTIFYICONDATA MakeIconRecord(HWND pichook, HICON picture);

// Sets the fields that name the icon to delete; the other fields keep their values.
void PrepareIconDelete(NOTIFYICONDATA& record, HWND pichook);

}  // namespace ostrevane
