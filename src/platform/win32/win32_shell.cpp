#include "platform/win32/win32_shell.h"

#include <vector>

#include "platform/win32/win32_handles.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

std::uint32_t Win32Shell::Shell(const std::string& commandLine, std::int16_t windowStyle) {
    // The accepted styles have the values of SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED,
    // SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE and SW_SHOWMINNOACTIVE.
    if (!IsAcceptedWindowStyle(windowStyle)) Raise(kInvalidProcedureCall);

    // The system reads a command line up to its first NUL: what follows would be dropped and
    // another program than the one named could start.
    if (commandLine.find('\0') != std::string::npos) Raise(kFileNotFound);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION started{};
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        Raise(kFileNotFound);
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return started.dwProcessId;
}

}  // namespace ostrevane
