#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane {

// One word of a command line, with the blanks that stood before it.
struct CommandWord {
    std::string text;          // quotes that paired removed
    std::string blanksBefore;  // empty for the first word
    bool quoted = false;       // some part of it stood in paired single quotes
};

// Whether `text` holds a control character (bytes 0x00-0x1F and 0x7F): NUL, tab, line ends,
// escape. A command line that holds one names no program and starts nothing.
bool HoldsControlCharacter(std::string_view text);

// Splits a command line into words at spaces. A single quote opens a group where it starts a
// word or follows a character other than a letter or digit, and the next single quote closes
// it; the group keeps its blanks and joins the text around it into one word. Any other single
// quote, an apostrophe as in "Bob's" or "the Smiths'", is an ordinary character, and so is one
// that opens a group nothing closes.
std::vector<CommandWord> SplitCommandLine(const std::string& commandLine);

struct ResolvedCommand {
    std::string program;                 // the file to execute
    std::vector<std::string> arguments;  // argument 0 is the program word as written
};

// Finds the program a command line names, or nothing when it names none or holds a control
// character. A command line that, taken whole, names an executable file is that program with
// no arguments; otherwise it is split into words. A program word without "/" is looked up in
// the folders of `searchPath` (colon-separated, an empty entry meaning the working folder); a
// word with "/" is used as it stands. When the first word names no executable file, the program
// is the shortest run of leading unquoted words, joined with the blanks between them, that does.
// `isExecutable` tells whether a path names an executable regular file.
std::optional<ResolvedCommand> ResolveCommandLine(
    const std::string& commandLine, const std::string& searchPath,
    const std::function<bool(const std::string&)>& isExecutable);

}  // namespace ostrevane
