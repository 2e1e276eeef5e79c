#pragma once

#include "platform/windows_folder.h"

namespace ostrevane {

// A virtual Windows folder, C:\WINDOWS\, whose Start Menu shortcuts are the freedesktop files:
// the program's menu entry is the installed ostrevane.desktop (looked up in
// $XDG_DATA_HOME/applications, then in the applications folder of each of $XDG_DATA_DIRS), and
// the StartUp folder's shortcut is $XDG_CONFIG_HOME/autostart/Ostrevane.desktop, so copying the
// one onto the other makes the program start at login.
class QtWindowsFolder : public WindowsFolder {
public:
    std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
    // Raises 53 when the source does not exist (or names no file of the virtual folder) and 75
    // when the target cannot be written.
    void FileCopy(const std::string& source, const std::string& target) override;
};

}  // namespace ostrevane
