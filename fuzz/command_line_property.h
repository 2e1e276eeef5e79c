#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/command_line.h"

namespace ostrevane {

// Where the property looks programs up, and which paths it takes for executable files: any whose
// last part begins with "run", judged as the system would see the path, up to a NUL.
inline constexpr const char* kFuzzSearchPath = "/usr/bin::/opt/My Tools";

inline bool IsFuzzExecutable(const std::string& path) {
    const std::string seen = path.c_str();
    const std::size_t slash = seen.rfind('/');
    return seen.compare(slash == std::string::npos ? 0 : slash + 1, 3, "run") == 0;
}

// Whatever bytes a command line holds, resolving it never faults; it never asks the system about
// a path that holds a control character, never starts a line that holds one, and a program it
// finds is a non-empty executable path. A line that names a program taken whole starts it
// alone. Returns what went wrong, or an empty text. Shared by the fuzzer and the corpus replay.
inline std::string CheckCommandLineResolution(std::string_view input) {
    const std::string commandLine(input);
    std::vector<std::string> asked;
    const auto isExecutable = [&](const std::string& path) {
        asked.push_back(path);
        return IsFuzzExecutable(path);
    };
    const auto resolved = ResolveCommandLine(commandLine, kFuzzSearchPath, isExecutable);

    for (const std::string& path : asked) {
        if (HoldsControlCharacter(path)) return "a path with a control character was looked up";
    }
    const bool wholeNamesProgram = !HoldsControlCharacter(commandLine) &&
                                   commandLine.find('/') != std::string::npos &&
                                   IsFuzzExecutable(commandLine);
    if (!resolved) {
        if (wholeNamesProgram) return "a line that names a program whole did not start it";
        return {};
    }
    if (HoldsControlCharacter(commandLine)) return "a line with a control character resolved";
    if (resolved->program.empty()) return "the program is empty";
    if (!IsFuzzExecutable(resolved->program)) return "the program is no executable file";
    if (resolved->arguments.empty() || resolved->arguments[0].empty())
        return "the program word is missing";
    for (const std::string& argument : resolved->arguments) {
        if (HoldsControlCharacter(argument)) return "an argument holds a control character";
    }
    if (wholeNamesProgram &&
        (resolved->program != commandLine || resolved->arguments.size() != 1)) {
        return "a line that names a program whole was split";
    }
    return {};
}

}  // namespace ostrevane
