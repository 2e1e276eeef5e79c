#pragma once

#include <QIcon>

namespace ostrevane {

// The program's own icon in the sizes built into the program (16, 32, 48 and 128 pixels): the
// tray icon, every window's icon, and the splash and About picture.
QIcon ProgramIcon();

}  // namespace ostrevane
