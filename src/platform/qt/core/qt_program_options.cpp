/*
 * Separates Qt's options from the program's own by giving the shared parser a table of Qt's option
 * names, each marked with whether a value follows it, then picks out the platform's name.
 */
#include "platform/qt/core/qt_program_options.h"

#include <array>

namespace ostrevane {
namespace {

// Qt's options for any GUI program, as QGuiApplication and QApplication read them.
constexpr std::array<ToolkitOption, 17> kQtOptions = {{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

}  // namespace

FrontCommandLine ReadFrontCommandLine(const std::vector<std::string>& arguments) {
    FrontCommandLine commandLine{ParseProgramArguments(arguments, kQtOptions), {}};
    // The key must be spelled as in kQtOptions, without the dash. The arguments "-platform
    // offscreen" give platformName "offscreen"; "-reverse" alone leaves it empty. Using find adds
    // no entry to the parsed values when the option is absent.
    if (const auto platform = commandLine.parsed.toolkitValues.find("platform");
        platform != commandLine.parsed.toolkitValues.end()) {
        commandLine.platformName = platform->second;
    }
    return commandLine;
}

}  // namespace ostrevane
