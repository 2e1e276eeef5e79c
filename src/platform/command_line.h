#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrevane {

// One word of a command line, with the blanks that stood before it.
struct CommandWord {
    std::string text;          // quotes removed
    std::string blanksBefore;  // empty for the first word
    bool quoted = false;       // some part of it stood in single quotes
};

// Splits a command line at blanks (spaces and tabs). Text in single quotes keeps its blanks and
// joins the text around it into one word; a quote left open runs to the end of the line.
std::vector<CommandWord> SplitCommandLine(const std::string& commandLine);

struct ResolvedCommand {
    std::string program;                 // the file to execute
    std::vector<std::string> arguments;  // argument 0 is the program word as written
};

// Finds the program a command line names. A program word without "/" is looked up in the
// folders of `searchPath` (colon-separated, an empty entry meaning the working folder); a word
// with "/" is used as it stands. When the first word names no executable file, the program is
// the shortest run of leading unquoted words, joined with the blanks between them, that does.
// `isExecutable` tells whether a path names an executable regular file.
std::optional<ResolvedCommand> ResolveCommandLine(
    const std::string& commandLine, const std::string& searchPath,
    const std::function<bool(const std::string&)>& isExecutable);

}  // namespace ostrevane
