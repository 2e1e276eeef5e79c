#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/qt/system/qt_x11_window_styler.h"
#include "platform/shell.h"

namespace ostrevane {

// Starts programs on Linux: the command line is split into words and the program started
// directly, never through a shell, detached in its own session with standard input from
// /dev/null and the launcher's environment and working folder. A window style cannot be handed
// to a Linux program: on X11 it is applied to the program's first window once that is mapped
// (X11WindowStyler); elsewhere the program starts in its own default state.
class QtShell : public ProgramShell {
public:
    QtShell() = default;
    // `windowStyleWatch`: how long a started program has to map the window that gets the style.
    explicit QtShell(std::chrono::milliseconds windowStyleWatch)
        : windowStyler_(windowStyleWatch) {}

    std::uint32_t Shell(const std::string& commandLine, std::int16_t windowStyle) override;

    // Started programs whose first window is still awaited.
    std::size_t PendingWindowStyles() const { return windowStyler_.PendingWatches(); }

private:
    X11WindowStyler windowStyler_;
    // The stacks the two short-lived processes of a start run on, made once.
    std::unique_ptr<char[]> stacks_;
};

// Whether `path` names a regular file this process may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace ostrevane
