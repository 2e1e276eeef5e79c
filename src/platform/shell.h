#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// Window styles a program may be started with.
enum WindowStyle : std::int16_t {
    vbHide = 0,
    vbNormalFocus = 1,
    vbMinimizedFocus = 2,
    vbMaximizedFocus = 3,
    vbNormalNoFocus = 4,
    vbMinimizedNoFocus = 6,
};

// Starts programs. The command line names the program and its arguments.
class ProgramShell {
public:
    virtual ~ProgramShell() = default;
    // Starts the program without waiting for it and returns its task identifier. Raises error 5
    // for a window style that is refused and error 53 when the program cannot be started; both
    // are known before the call returns.
    virtual std::uint32_t Shell(const std::string& commandLine, std::int16_t windowStyle) = 0;
};

// Whether `windowStyle` is one a program can be started with.
inline bool IsAcceptedWindowStyle(std::int16_t windowStyle) {
    switch (windowStyle) {
        case vbHide:
        case vbNormalFocus:
        case vbMinimizedFocus:
        case vbMaximizedFocus:
        case vbNormalNoFocus:
        case vbMinimizedNoFocus:
            return true;
        default:
            return false;
    }
}

}  // namespace ostrevane
