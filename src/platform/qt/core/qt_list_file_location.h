#pragma once

#include <string>

namespace ostrevane {

// Where the list file lives. An installed program (its executable in <prefix>/bin beside
// <prefix>/share/applications/ostrevane.desktop) keeps it in the user's configuration folder,
// "$XDG_CONFIG_HOME/ostrevane/Progams.lst" (by default ~/.config/ostrevane/), even when it may
// write in its prefix, as in ~/.local. Any other copy (a build folder, a portable copy) keeps
// it beside the executable, "<appPath>/Progams.lst", when it may create files there, and
// otherwise in the same configuration folder. Nothing is created here; the path is bytes.
std::string ListFilePath(const std::string& appPath);

}  // namespace ostrevane
