#include "platform/memory/memory_shell.h"

#include "platform/shared/command_line.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

std::uint32_t MemoryShell::Shell(const std::string& commandLine, std::int16_t windowStyle) {
    if (!IsAcceptedWindowStyle(windowStyle)) Raise(kInvalidProcedureCall);
    // As on the desktop, a control character starts nothing even where a test declared it.
    if (startable_.count(commandLine) == 0 || HoldsControlCharacter(commandLine)) {
        Raise(kFileNotFound);
    }
    started_.push_back({commandLine, windowStyle});
    return static_cast<std::uint32_t>(1000 + started_.size());
}

}  // namespace ostrevane
