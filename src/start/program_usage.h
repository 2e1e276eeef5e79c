#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane {

// The program's own command line, the same on every platform: the options, their help, the
// version line, and the reading of the arguments where no toolkit reads them.

struct ProgramOptionText {
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    std::string_view description;
};

// --help, --version, --menu, --edit, in the order the help lists them.
std::span<const ProgramOptionText> ProgramOptionTexts();
// The sentence under the usage line.
std::string_view ProgramDescription();

// The help: "Usage: <programPath> [options]", the description, and each option with its
// description wrapped to 79 columns.
std::string ProgramUsageText(std::string_view programPath);
// "Ostrevane <version>" and a line end.
std::string ProgramVersionLine();

enum class CommandLineRequest {
    Start,       // run the program
    Help,        // the help on standard output, status 0
    Version,     // the version line on standard output, status 0
    UsageError,  // the error and the help on standard error, status 2
};

struct ParsedCommandLine {
    CommandLineRequest request = CommandLineRequest::Start;
    bool openEditor = false;  // --edit (--menu, or no option, asks for the popup)
    std::string error;        // for UsageError: "Unknown option 'x'." and the like
    // The values the toolkit's options were given, by name; the last one where an option came
    // more than once.
    std::map<std::string, std::string, std::less<>> toolkitValues;
};

// An option a toolkit reads from the same command line (a GUI toolkit's -display, -style ...):
// accepted and taken out, with its value where it takes one, and never listed in the help.
struct ToolkitOption {
    std::string_view name;
    bool takesValue = false;
};

// Reads the arguments after the program's path. An option is written with one dash or two
// (-help, --help, -h), as a toolkit's single-dash words are; "--" ends the options. A toolkit's
// option takes its value after "=" or as the next argument, whatever that is. Any other
// option, a value given to an option that takes none (--help=1), a missing value or an
// argument that is no option is a usage error. Of several errors the last missing or unexpected
// value is told, else the unknown options, else the first argument.
ParsedCommandLine ParseProgramArguments(const std::vector<std::string>& arguments,
                                        std::span<const ToolkitOption> toolkitOptions = {});

struct CommandLineAnswer {
    int status = 0;
    std::string standardOutput;
    std::string standardError;
};

// What to print and the exit status for every request but Start; nullopt for Start.
std::optional<CommandLineAnswer> AnswerCommandLine(const ParsedCommandLine& parsed,
                                                   std::string_view programPath);

}  // namespace ostrevane
