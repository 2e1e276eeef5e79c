#pragma once

#include <string>
#include <vector>

#include "start/program_usage.h"

namespace ostrevane {

// The Linux front's command line, read before any window system is touched so that asking for
// the help or the version needs no display: the program's own options, read as on every
// platform, with Qt's options for any GUI program (-platform, -display, -session, ...) taken out
// as QApplication takes them from the same arguments. A session manager restarts a program with
// -session, so these are never usage errors.
struct FrontCommandLine {
    ParsedCommandLine parsed;
    // The platform plug-in named with -platform; empty when none was.
    std::string platformName;
};

// `arguments`: those after the program's path.
FrontCommandLine ReadFrontCommandLine(const std::vector<std::string>& arguments);

}  // namespace ostrevane
