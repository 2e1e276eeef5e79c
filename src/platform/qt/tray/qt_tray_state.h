#pragma once

#include "platform/notify_icon.h"
#include "platform/shared/handle_table.h"

namespace ostrevane {

class QtFormsRuntime;
class QtMenu;
class QtPictureBox;
class QtTrayFormWindow;
class QtTrayMenuBar;

// The handle every picture box shows as its picture: the program's own icon.
constexpr HICON kQtProgramIconHandle = 0x50;

// What the tray's notify icons, menu calls and tray forms share: the run time, and the one
// table of the window and menu handles the logic is given.
struct QtTrayState {
    using Handles = HandleTable<QtTrayFormWindow, QtPictureBox, QtTrayMenuBar, QtMenu>;

    explicit QtTrayState(QtFormsRuntime& formsRuntime) : runtime(formsRuntime) {}

    QtFormsRuntime& runtime;
    Handles handles;
};

}  // namespace ostrevane
