/*
 * Holds the table of the program's options, lays out the help from it and reads the command line
 * against it. ParseProgramArguments collects what it finds over the whole line and only then
 * settles on one error or one request; AnswerCommandLine turns that result into output and an exit
 * status, or into nothing when the program should start. A new table entry is listed and
 * recognised at once, but has an effect only when the parser's chain of long names handles it too.
 */
#include "start/program_usage.h"

#include <algorithm>
#include <array>

#include "runtime/app.h"

namespace ostrevane {
namespace {

constexpr std::array kOptions = {
    ProgramOptionText{"h", "help", "Shows this help and exits."},
    ProgramOptionText{"v", "version", "Shows the version and exits."},
    ProgramOptionText{"", "menu",
                      "Opens the menu of the copy already running, at the mouse pointer. This is "
                      "what a start does while a copy runs."},
    ProgramOptionText{"", "edit",
                      "Opens the list editor, in the copy already running or in this one."},
};

constexpr std::size_t kLineWidth = 79;
constexpr std::string_view kIndent = "  ";

// Gives "-h, --help", or just "--menu" for an option without a short name.
std::string OptionNames(const ProgramOptionText& option) {
    std::string names;
    if (!option.shortName.empty()) names.append("-").append(option.shortName).append(", ");
    return names.append("--").append(option.longName);
}

// Breaks `text` into lines of at most `width` characters at blanks; a word longer than that
// stands on a line of its own.
std::vector<std::string_view> WrapWords(std::string_view text, std::size_t width) {
    // The lines are views into the caller's text and stay valid only as long as that text does.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.size();
        if (end > width) {
            // The search includes the position just past the width, so a line may fill it exactly:
            // at width 5, "alpha beta" breaks at the blank in position 5 and gives "alpha".
            const std::size_t blank = text.rfind(' ', width);
            end = blank == std::string_view::npos || blank == 0 ? text.find(' ') : blank;
            if (end == std::string_view::npos) end = text.size();
        }
        lines.push_back(text.substr(0, end));
        // The blanks at the break are dropped too, so the next line starts with a word.
        text.remove_prefix(end);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

const ProgramOptionText* FindOption(std::string_view name) {
    for (const ProgramOptionText& option : kOptions) {
        // The empty check matters for an argument such as "--=1", whose name is empty: without it,
        // that name would match the missing short name of --menu.
        if (name == option.longName || (!option.shortName.empty() && name == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const ProgramOptionText> ProgramOptionTexts() { return kOptions; }

std::string_view ProgramDescription() {
    return "Puts a menu of your programs into the system tray. Release the right mouse button "
           "over its icon and choose a program to start it.";
}

std::string ProgramUsageText(std::string_view programPath) {
    std::string text = "Usage: ";
    text.append(programPath).append(" [options]\n").append(ProgramDescription()).append("\n\n");
    text += "Options:\n";
    std::size_t namesWidth = 0;
    for (const ProgramOptionText& option : kOptions) {
        // A first pass over the table, because the column has to be known before the first option
        // is written.
        namesWidth = std::max(namesWidth, OptionNames(option).size());
    }
    // The descriptions start in one column, two blanks after the longest names.
    const std::size_t column = kIndent.size() + namesWidth + 2;
    for (const ProgramOptionText& option : kOptions) {
        const std::string names = OptionNames(option);
        bool first = true;
        // The longest names, "-v, --version", take 13 characters, so the column is 2 + 13 + 2 = 17
        // and 62 characters are left per line. "--menu" is then followed by 17 - 2 - 6 = 9 blanks.
        for (const std::string_view line : WrapWords(option.description, kLineWidth - column)) {
            if (first) {
                text.append(kIndent).append(names).append(column - kIndent.size() - names.size(),
                                                          ' ');
            } else {
                text.append(column, ' ');
            }
            text.append(line).append("\n");
            first = false;
        }
    }
    return text;
}

std::string ProgramVersionLine() {
    const AppInfo app = BuiltInAppInfo();
    return app.Title + " " + VersionNumber(app) + "\n";
}

ParsedCommandLine ParseProgramArguments(const std::vector<std::string>& arguments,
                                        std::span<const ToolkitOption> toolkitOptions) {
    const auto toolkitOption = [&](std::string_view name) -> const ToolkitOption* {
        for (const ToolkitOption& option : toolkitOptions) {
            if (option.name == name) return &option;
        }
        return nullptr;
    };
    ParsedCommandLine parsed;
    bool help = false, version = false;
    std::vector<std::string> unknown;
    std::string valueError;
    std::optional<std::string> positional;
    bool optionsEnded = false;
    for (auto next = arguments.begin(); next != arguments.end(); ++next) {
        const std::string& argument = *next;
        // A lone "-" and an empty argument count as positional, like everything after "--". Only
        // the first is kept, for the error text.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (!positional) positional = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view word = argument;
        // "-help" and "--help" both become "help" here, so the lookups below need to know only
        // bare names.
        word.remove_prefix(argument[1] == '-' ? 2 : 1);
        const std::size_t equals = word.find('=');
        // Without "=", the position is npos and the name is the whole word.
        const std::string_view name = word.substr(0, equals);
        const ProgramOptionText* option = FindOption(name);
        // The program's own options take precedence: a toolkit option of the same name is not
        // looked up.
        const ToolkitOption* toolkit = option ? nullptr : toolkitOption(name);
        if (!option && !toolkit) {
            unknown.emplace_back(name);
        } else if (toolkit && toolkit->takesValue) {
            if (equals != std::string_view::npos) {
                // The split is at the first "=", so a value may contain more of them, and an empty
                // one is stored as given.
                parsed.toolkitValues[std::string(name)] = word.substr(equals + 1);
            } else if (next + 1 != arguments.end()) {
                // Moves the loop's own iterator, so the value is not read again as an option, even
                // when it starts with a dash.
                parsed.toolkitValues[std::string(name)] = *++next;
            } else {
                valueError = "Missing value after '" + argument + "'.";
            }
        } else if (equals != std::string_view::npos) {
            // Cuts the argument just before "=", dashes included: for "--help=1" that is 8 - 6 + 4
            // = 6 characters, "--help".
            valueError = "Unexpected value after '" +
                         argument.substr(0, argument.size() - word.size() + equals) + "'.";
        } else if (toolkit) {
            continue;
        } else if (option->longName == "help") {
            help = true;
        } else if (option->longName == "version") {
            version = true;
        } else if (option->longName == "edit") {
            // --menu has no branch in this chain: it leaves the request at Start with openEditor
            // false, the same as no option at all.
            parsed.openEditor = true;
        }
    }
    if (!valueError.empty()) {
        parsed.error = valueError;
    } else if (unknown.size() == 1) {
        parsed.error = "Unknown option '" + unknown.front() + "'.";
    } else if (!unknown.empty()) {
        parsed.error = "Unknown options: ";
        for (std::size_t i = 0; i < unknown.size(); ++i) {
            parsed.error.append(i ? ", " : "").append(unknown[i]);
        }
        parsed.error += ".";
    } else if (positional) {
        parsed.error = "Unexpected argument '" + *positional + "'.";
    }
    // An error outranks the other requests, so "--help --bogus" is a usage error; --help in turn
    // outranks --version, whatever their order.
    if (!parsed.error.empty()) {
        parsed.request = CommandLineRequest::UsageError;
    } else if (help) {
        parsed.request = CommandLineRequest::Help;
    } else if (version) {
        parsed.request = CommandLineRequest::Version;
    }
    return parsed;
}

std::optional<CommandLineAnswer> AnswerCommandLine(const ParsedCommandLine& parsed,
                                                   std::string_view programPath) {
    switch (parsed.request) {
        case CommandLineRequest::Start:
            return std::nullopt;
        case CommandLineRequest::Help:
            return CommandLineAnswer{0, ProgramUsageText(programPath), {}};
        case CommandLineRequest::Version:
            return CommandLineAnswer{0, ProgramVersionLine(), {}};
        case CommandLineRequest::UsageError:
            return CommandLineAnswer{
                2, {}, "ostrevane: " + parsed.error + "\n" + ProgramUsageText(programPath)};
    }
    // Each enumerator returns inside the switch; this covers a request value outside the
    // enumeration.
    return std::nullopt;
}

}  // namespace ostrevane
