#pragma once

#include "platform/shell.h"

namespace ostrevane {

// Starts programs on Windows with CreateProcessA: the command line goes to Windows as it stands,
// so Windows finds the program the way it always has, and the window style reaches the program
// as the show state of its first window. The launcher's working folder and environment are
// passed on; nothing is waited for.
class Win32Shell : public ProgramShell {
public:
    std::uint32_t Shell(const std::string& commandLine, std::int16_t windowStyle) override;
};

}  // namespace ostrevane
