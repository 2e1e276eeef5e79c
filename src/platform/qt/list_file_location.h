#pragma once

#include <string>

namespace ostrevane {

// Where the list file lives: "<appPath>/Progams.lst" when the program may create files in its
// own folder (a portable copy, a build folder); otherwise, as for a system-wide installation,
// "$XDG_CONFIG_HOME/ostrevane/Progams.lst" (by default ~/.config/ostrevane/), whose folder is
// created here when it does not exist yet.
std::string ListFilePath(const std::string& appPath);

}  // namespace ostrevane
