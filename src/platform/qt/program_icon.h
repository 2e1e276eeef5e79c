#pragma once

#include <QIcon>
#include <QString>

namespace ostrevane {

// The program's own icon in the sizes built into the program (16, 32, 48 and 128 pixels): the
// tray icon, every window's icon, and the splash and About picture.
QIcon ProgramIcon();

// The largest picture of the icon, for the splash screen and the About box.
QString ProgramPicturePath();

}  // namespace ostrevane
