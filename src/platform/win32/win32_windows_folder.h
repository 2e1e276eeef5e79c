#pragma once

#include "platform/windows_folder.h"

namespace ostrevane {

// The real Windows folder, and FileCopy on CopyFileA. Only the oldest Windows kept the Start
// Menu inside the Windows folder; on every later one the first-run set-up's shortcut paths do
// not exist, so FileCopy takes them to where the shortcuts are now: the program's shortcut in
// the user's Programs folder (made by the installer) and the copy in the user's Startup folder.
class Win32WindowsFolder : public WindowsFolder {
public:
    std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
    // Raises 53 when the source does not exist and 75 when the copy cannot be made.
    void FileCopy(const std::string& source, const std::string& target) override;
};

}  // namespace ostrevane
