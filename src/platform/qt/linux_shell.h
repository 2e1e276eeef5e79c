#pragma once

#include <memory>

#include "platform/shell.h"

namespace ostrevane {

// Starts programs on Linux: the command line is split into words and the program started
// directly, never through a shell, detached in its own session with standard input from
// /dev/null and the launcher's environment and working folder. Window styles are checked but
// cannot be handed to a Linux program; it starts in its own default state.
class LinuxShell : public ProgramShell {
public:
    std::uint32_t Shell(const std::string& commandLine, std::int16_t windowStyle) override;

private:
    // The stacks the two short-lived processes of a start run on, made once.
    std::unique_ptr<char[]> stacks_;
};

// Whether `path` names a regular file this process may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace ostrevane
