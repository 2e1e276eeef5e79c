/*
 * Checks how the front reads its command line when Qt's options are mixed with the program's own.
 * Tables pair argument lists with the expected result, and each list goes through
 * ReadFrontCommandLine. One test compares the parsed request, edit flag and error text, the other
 * the platform name returned beside them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/core/qt_program_options.h"
#include "start/command_line_cases.h"

namespace ostrevane {
namespace {

// Drops the platform name, so that the reader has the shape the shared case checker calls.
ParsedCommandLine ReadAsTheFront(const std::vector<std::string>& arguments) {
    return ReadFrontCommandLine(arguments).parsed;
}

// The program's own options as on every platform, and Qt's options taken out as QApplication
// takes them: with their values, which may look like options; a missing or unexpected value is
// a usage error that outweighs an unknown option; after "--" they are arguments.
TEST(FrontCommandLine, EachCommandLineIsReadAsTheLinuxFrontReadsIt) {
    // The shared table runs through the same reader, so taking Qt's options out must not change
    // these results.
    ExpectEachCommandLineCase(CommandLineCasesOfEveryPlatform(), ReadAsTheFront);

    using R = CommandLineRequest;
    // Qt's errors keep the dashes as typed, while unknown options are named without them. With
    // "-style=1 --help=2 -sync=3" the error names '-sync', although '--help=2' stands earlier.
    ExpectEachCommandLineCase(
        {
            {{"-platform", "xcb"}, R::Start, false, ""},
            {{"--platform=offscreen", "--edit"}, R::Start, true, ""},
            {{"-session", "1234"}, R::Start, false, ""},
            {{"-display", ":1", "-reverse", "--sync", "-style=fusion"}, R::Start, false, ""},
            {{"-platform", "--help"}, R::Start, false, ""},
            {{"-platform"}, R::UsageError, false, "Missing value after '-platform'."},
            {{"--bogus", "-style"}, R::UsageError, false, "Missing value after '-style'."},
            {{"-platform", "xcb", "--platform"},
             R::UsageError,
             false,
             "Missing value after '--platform'."},
            {{"-reverse=1"}, R::UsageError, false, "Unexpected value after '-reverse'."},
            {{"-style=1", "--help=2", "-sync=3"},
             R::UsageError,
             false,
             "Unexpected value after '-sync'."},
            {{"--session=1", "-x"}, R::UsageError, false, "Unknown option 'x'."},
            {{"--", "-platform", "xcb"}, R::UsageError, false, "Unexpected argument '-platform'."},
            {{"-Platform", "xcb"}, R::UsageError, false, "Unknown option 'Platform'."},
        },
        ReadAsTheFront);
}

// In "-session platform" the second word is the session's value, so the name stays empty.
// "-platform=vnc:size=800x600" splits at the first "=" only.
TEST(FrontCommandLine, ThePlatformIsTheLastOneNamed) {
    const struct {
        std::vector<std::string> arguments;
        std::string platform;
    } cases[] = {
        {{}, ""},
        {{"-session", "platform"}, ""},
        {{"-platform", "xcb"}, "xcb"},
        {{"--platform=offscreen", "-platform", "wayland"}, "wayland"},
        {{"-platform=vnc:size=800x600"}, "vnc:size=800x600"},
    };
    for (const auto& c : cases) {
        // The argument list is printed on failure because the cases carry no names.
        EXPECT_EQ(ReadFrontCommandLine(c.arguments).platformName, c.platform)
            << testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace ostrevane
