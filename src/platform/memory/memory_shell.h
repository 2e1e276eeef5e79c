#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace ostrevane {

// Records the programs started. Only command lines a test declared startable start; any other,
// and any that holds a control character, raises error 53, and a refused window style raises
// error 5 before the line is looked at. Every control character is refused, as the Linux layer
// does; the Win32 layer refuses only NUL (the shell contract says why they differ).
class MemoryShell : public ProgramShell {
public:
    struct Started {
        std::string commandLine;
        std::int16_t windowStyle = 0;
        bool operator==(const Started&) const = default;
    };

    std::uint32_t Shell(const std::string& commandLine, std::int16_t windowStyle) override;

    void AddProgram(const std::string& commandLine) { startable_.insert(commandLine); }
    const std::vector<Started>& StartedPrograms() const { return started_; }

private:
    std::set<std::string> startable_;
    std::vector<Started> started_;
};

}  // namespace ostrevane
