#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_running_copy.h"
#include "start/program_usage.h"

namespace ostrevane {

// What a start of the Windows program does before any form: it answers the command line, or
// hands its request to the copy already running for the list file, or becomes that copy.
struct Win32Start {
    bool run = false;         // this process is the running copy: run the program
    int status = 0;           // otherwise the exit status
    bool openEditor = false;  // --edit
    // Owned while the program runs; it listens once the program is made.
    std::unique_ptr<Win32RunningCopy> runningCopy;
};

// The command line as the Windows program reads it: `arguments` after the program's path.
ParsedCommandLine ReadStartCommandLine(const std::vector<std::string>& arguments);

Win32Start DecideStart(int argc, char* argv[], const std::string& listFilePath);

}  // namespace ostrevane
