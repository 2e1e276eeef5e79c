#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// The program's own Start Menu shortcut, and the copy of it that starts the program at login:
// paths inside the Windows folder, which the first-run set-up copies one to the other and the
// platform recognises.
inline constexpr char kProgramShortcut[] = "Start Menu\\Programs\\OSTREV~1.lnk";
inline constexpr char kStartUpShortcut[] = "Start Menu\\Programs\\StartUp\\Ostrevane.lnk";

// The Windows folder and the shortcut copy of the first-run set-up. On Linux the folder is a
// virtual one, and copying its Start Menu shortcuts registers the program to start at login.
class WindowsFolder {
public:
    virtual ~WindowsFolder() = default;
    // Places the folder's path in `buffer` (at most `size` characters) and returns its length.
    virtual std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) = 0;
    // Copies `source` to `target`; raises error 53 when the source does not exist.
    virtual void FileCopy(const std::string& source, const std::string& target) = 0;
};

}  // namespace ostrevane
